/*
 * Turns configured events into calls on managed instances. Start resolves the references and hands
 * the steps to Continue, which works through them in order and resumes itself by timer while a
 * binding still exists. WireOne finds the instance and passes it to the step's own callback, which
 * attaches the listener. When a listener fires, Call or CallWithValue invokes the method by name
 * with an object array; BuildArguments prepares such an array from the configured entries.
 */
#include "game/ui/hot_event_wiring.h"

#include <exception>
#include <memory>

#include "core/log.h"
#include "core/time_mgr.h"
#include "core/tools.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "runtime/domain.h"
#include "runtime/marshal.h"

namespace Kavra::Zell::Runtime::UI {

namespace {

using ::Runtime::GcHandle;
using ::Runtime::ObjectRef;

// Progress of one Start call. The pending timer callback shares ownership of it, so it lives until
// the last step is done or the control is found destroyed.
struct Run {
  Engine::ObjectRef<Engine::Component> control;
  std::vector<HotEventWiring::Step> steps;
  size_t next = 0;
};

void WireOne(const Engine::Component& control, HotEventWiring::Step& step) {
  const Core::HotEventBase& event = *step.event;
  const Engine::SceneObject* object = event.sceneObject.Get();
  if (object == nullptr || event.className.empty() || event.methodName.empty()) return;
  std::vector<GcHandle> instances = Kavra::Core::Tools::GetHotComponent(*object, event.className);
  if (instances.empty() || !instances.front().IsHeld()) return;
  // A throw from the callback ends here, logged against the control, so that Continue still
  // reaches the later steps.
  try {
    step.wire(instances.front());
  } catch (...) {
    Engine::Debug::LogCurrentException(&control);
  }
}

// Stops at the first step whose binding still exists and tests the same step again later, because
// next has not moved. With three steps and a binding left on the second, the first is wired at
// once and the third waits behind the second even if its own binding is already gone.
void Continue(const std::shared_ptr<Run>& run) {
  while (run->next < run->steps.size()) {
    // Tested anew before each step, since the event pointers in the steps belong to the control
    // and must not be read once it is destroyed.
    Engine::Component* control = run->control.Get();
    if (control == nullptr) return;
    HotEventWiring::Step& step = run->steps[run->next];
    if (step.event->classBind.Get() != nullptr) {
      Kavra::Core::TimeMgr::Delay(1, [run](std::exception_ptr) { Continue(run); });
      return;
    }
    // Advanced before the wiring, so a step counts as done whatever its outcome.
    ++run->next;
    WireOne(*control, step);
  }
}

const ::Runtime::Domain& DomainOf(const GcHandle& instance) {
  ::Runtime::Domain* domain = instance.Owner();
  if (domain == nullptr) throw Engine::Exception::NullReference("The managed instance of a hot event is gone.");
  return *domain;
}

// Marshal::Box takes no domain, hence the scope that selects the instance's domain around it.
// Strings need no scope, because their Boxed overload asks the domain object directly.
template <class T>
GcHandle Box(const GcHandle& instance, const T& value) {
  ::Runtime::DomainScope scope(DomainOf(instance));
  return GcHandle::Strong(::Runtime::Marshal::Box(value));
}

std::string Count(size_t n) { return std::to_string(n); }

}  // namespace

void HotEventWiring::Start(Engine::Component& control, std::vector<Step> steps) {
  const Engine::SceneObject& from = control.Owner();
  // All steps are resolved before the first one runs, because Continue and WireOne read classBind
  // and sceneObject from the events.
  for (Step& step : steps) step.event->ResolveReferences(from);
  auto run = std::make_shared<Run>();
  run->control = &control;
  run->steps = std::move(steps);
  Continue(run);
}

GcHandle HotEventWiring::Boxed(const GcHandle& instance, int32_t value) { return Box(instance, value); }
GcHandle HotEventWiring::Boxed(const GcHandle& instance, float value) { return Box(instance, value); }
GcHandle HotEventWiring::Boxed(const GcHandle& instance, bool value) { return Box(instance, value); }
GcHandle HotEventWiring::Boxed(const GcHandle& instance, const std::string& value) {
  return GcHandle::Strong(DomainOf(instance).NewString(value));
}

void HotEventWiring::CallWithValue(const GcHandle& instance, const std::string& className,
                                   const std::string& methodName, const GcHandle& value) {
  const ::Runtime::Domain& domain = DomainOf(instance);
  // A fresh array for each call means that a listener fired again from inside the method cannot
  // overwrite the arguments of the outer call.
  GcHandle arguments = Core::HotEventSupport::NewArguments(domain, 1);
  Core::HotEventSupport::SetArgument(domain, arguments.Target(), 0, value.Target());
  Call(instance, className, methodName, arguments);
}

void HotEventWiring::Call(const GcHandle& instance, const std::string& className, const std::string& methodName,
                          const GcHandle& arguments) {
  const ::Runtime::Domain& domain = DomainOf(instance);
  GcHandle none;
  // The empty array is stored in none, which lives to the end of the function, so args refers to a
  // live handle in both cases.
  const GcHandle& args = arguments.IsHeld() ? arguments : (none = Core::HotEventSupport::NewArguments(domain, 0));
  Core::HotEventSupport::Invoke(domain, className, methodName, instance.Target(), args.Target());
}

GcHandle HotEventWiring::BuildArguments(Core::ComplexHotEvent& event, const GcHandle& instance, const Place& where) {
  const ::Runtime::Domain& domain = DomainOf(instance);
  // The signature is taken from the instance's own class, which may be derived from the configured
  // className.
  const std::string instanceClass = instance.Target().ClassName();
  std::optional<std::vector<Core::HotEventSupport::ParameterInfo>> params =
      Core::HotEventSupport::Parameters(domain, instanceClass, event.methodName);
  if (!params)
    throw Engine::Exception("System.MissingMethodException",
                            instanceClass + " has no public method " + event.methodName + ".");
  std::vector<Core::Parameter>& entries = *event.complexParameters;
  // Entries match parameters by position, not by name. Three parameters with two entries give a
  // warning and a throw; one parameter with two entries gives a warning, and the second entry is
  // not read.
  if (entries.size() < params->size()) {
    Kavra::Core::Log::PrintWarning(event.methodName + "的参数共" + Count(params->size()) + "个，面板下仅配置了" +
                                   Count(entries.size()) + "个，可能会出错");
    // Calling with a made-up value for the missing ones would be a guess: the event is left unwired.
    throw Engine::Exception("System.ArgumentOutOfRangeException", event.methodName + " has " + Count(params->size()) +
                                                                      " parameters; only " + Count(entries.size()) +
                                                                      " are configured, so it is not wired.");
  }
  if (entries.size() > params->size())
    Kavra::Core::Log::PrintWarning(event.methodName + "的参数共" + Count(params->size()) + "个，面板下配置了" +
                                   Count(entries.size()) + "个，将忽略多出来的参数");

  const std::string head = where.eventKind.empty()
                               ? "对" + where.objectName + "的Button添加" + event.methodName
                               : "对" + where.objectName + "的" + where.eventKind + "添加" + event.methodName;
  GcHandle arguments = Core::HotEventSupport::NewArguments(domain, static_cast<int>(params->size()));
  for (size_t i = 0; i < params->size(); ++i) {
    const Core::HotEventSupport::ParameterInfo& param = (*params)[i];
    Core::Parameter& entry = entries[i];
    // The method's declared type replaces the configured one before GetVal reads the entry. The
    // entry is a reference, so the change stays in the event.
    entry.Type = param.type;
    GcHandle value;
    try {
      value = GcHandle::Strong(entry.GetVal());
    } catch (...) {
      // One unreadable value does not abandon the event: value stays unassigned and the loop
      // carries on with the checks below.
      Engine::Debug::LogCurrentException();
      Engine::Debug::LogError(head + "方法出错：该方法配置的" + param.name + "参数有问题，自动将该参数赋值为null");
    }
    ObjectRef target = value.Target();
    const std::string valueType = Core::HotEventSupport::TypeOf(domain, target);
    // The type names must be equal; being assignable is not enough. A System.Int32 value for a
    // System.Int64 parameter is logged and replaced by null, and so is an instance of a derived
    // class. For an enumeration parameter the value is stored as it is, whatever its type name.
    if ((!target || valueType != param.type) && !Core::HotEventSupport::IsEnum(domain, param.type)) {
      Engine::Debug::LogError(head + "方法出错：该方法配置的" + param.name + "参数有问题，应该是" + param.type +
                              "，配置的值是" + valueType + "，自动将参数赋值为null");
      target = ObjectRef();
    }
    Core::HotEventSupport::SetArgument(domain, arguments.Target(), static_cast<int>(i), target);
  }
  return arguments;
}

}  // namespace Kavra::Zell::Runtime::UI
