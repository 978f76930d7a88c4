#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/web_request.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

bool CurlLoaded() {
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  if (library != nullptr) dlclose(library);
  return library != nullptr;
}

// Runs in a process of its own (a fresh start of this program), so that no earlier test has loaded the
// library: local reads go through the engine's backend without it, the first network transfer loads it.
// Exit status: 0 when all held, else the number of the first step that did not.
int LoadsOnTheFirstNetworkTransfer() {
  if (CurlLoaded()) return 1;
  fs::path file = fs::temp_directory_path() / ("kavra-curl-library-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file) << "local";
  WebResult local = WebRequests::GetBlocking("file://" + file.string(), {}, 10);
  fs::remove(file);
  if (!local.error.empty() || std::string(local.bytes.begin(), local.bytes.end()) != "local") return 2;
  if (CurlLoaded()) return 3;

  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 4;
  // Bound but not listening: the connection is refused, with libcurl's own error text.
  WebResult refused =
      WebRequests::GetBlocking("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", {}, 10);
  ::close(fd);
  if (refused.error.empty() || refused.error.find("cannot start") != std::string::npos) return 5;
  if (!CurlLoaded()) return 6;
  return 0;
}

TEST(CurlLibraryTest, LoadsOnTheFirstNetworkTransferOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(LoadsOnTheFirstNetworkTransfer()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Engine
