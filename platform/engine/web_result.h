#pragma once
// What a web GET is asked to do and what it gives back: the per-request options and the finished result.
// Shared by the request front (engine/web_request.h) and the backends that carry transfers out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct WebRequestOptions {
  // Stall timeout: the transfer fails when fewer than stallSeconds × stallBytesPerSecond body bytes arrive
  // within `stallSeconds` seconds, counted from the start (connecting and waiting for the first byte
  // included) and again from each point where that many had arrived. 0 = never (the default: a request
  // has no time-out of any kind unless one is asked for). Network transfers only.
  int stallSeconds = 0;
  int stallBytesPerSecond = 1;
  // Overall limit of the transfer in seconds, connecting included; 0 = none. Network transfers only.
  double deadlineSeconds = 0;
  // Longest body accepted, in bytes: a transfer that announces or receives more fails as soon as it does,
  // without keeping the rest. Negative = no limit.
  int64_t maxBodyBytes = -1;
  // When set, the body is written to this file (created or truncated) as it arrives instead of being kept
  // in memory, and the result's bytes stay empty. On failure the file may hold part of a body; an aborted
  // network transfer removes it.
  std::string bodyFile;
  // A file of trusted certificates (PEM) that replaces the system's store for HTTPS; empty = the system's.
  // Peers are always verified, certificate and host name alike.
  std::string caFile;
};

// Default options: no time-out, the system's certificate store.
inline WebRequestOptions DefaultWebRequestOptions() { return {}; }

struct WebResult {
  // Empty on success. HTTP statuses of 400 and above are errors ("HTTP/1.1 404 Not Found"); so are
  // transport failures, unreadable local files and aborted requests.
  std::string error;
  // The HTTP status of the final response; 0 when there was none (local files, no connection).
  long responseCode = 0;
  // The body as received, also for HTTP error statuses (the server's error page).
  std::vector<uint8_t> bytes;
  // The body went to the request's bodyFile (bytes is empty).
  bool bodyInFile = false;
  // The error is the body file's: it could not be created or written (a local failure, not the server's).
  bool bodyFileFailed = false;

  bool Ok() const { return error.empty(); }
  // The body's bytes read as UTF-8 text, unchanged (no decoding, no byte-order mark removed).
  std::string_view Text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

// The error text of an HTTP status, "HTTP/1.1 <code> <reason>"; the reason is left out for codes it
// does not know.
std::string HttpStatusError(long code);

// The error text of a body longer than the request's maxBodyBytes.
std::string BodyTooLongError(int64_t maxBodyBytes);

// The error text of a request ended by Abort().
inline constexpr std::string_view kWebRequestAborted = "Request aborted";

}  // namespace Engine
