// The clock as the program runs it, with its map service and its connection
// probe on this machine: the tests of the program's end during a place
// lookup start it (the program itself asks the public services).
//
// Its system resolver (getaddrinfo, which Qt's host name lookups call) does
// not answer for the names under ".invalid" nor for the maker's web host
// (the update check's): asked for one, it notes the name and waits a
// minute before it fails, as a resolver whose name servers keep silent. It
// passes every other name on to the system's.
//
// Usage: app_localmaps_clock DNS_PORT HTTP_PORT [MAP_HOST NOTES]
//   DNS_PORT   a UDP port of 127.0.0.1 that the probe asks
//   HTTP_PORT  a TCP port of 127.0.0.1 where the map service is (plain HTTP)
//   MAP_HOST   the map service's host name (by default 127.0.0.1, which
//              needs no lookup)
//   NOTES      a file to which each name the resolver keeps waiting on is
//              added, a line each, when it is asked
#include "app/program.h"
#include "online/geoservices.h"
#include "online/webhost.h"

#include <QString>
#include <QUrl>

#include <cctype>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

namespace {

// Set before the program starts, read by the resolver's threads.
std::string WebHostName;
std::string NotesFile;

constexpr auto SilentResolverWait = std::chrono::seconds(60);

bool Unanswered(std::string_view Name) {
  std::string lower(Name);
  for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (!lower.empty() && lower.back() == '.') lower.pop_back();
  constexpr std::string_view invalid = ".invalid";
  return (!WebHostName.empty() && lower == WebHostName) ||
         (lower.size() > invalid.size() &&
          lower.compare(lower.size() - invalid.size(), invalid.size(), invalid) == 0);
}

void Note(std::string_view Name) {
  if (NotesFile.empty()) return;
  const int file = ::open(NotesFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) return;
  const std::string line = std::string(Name) + '\n';
  [[maybe_unused]] const ssize_t written = ::write(file, line.data(), line.size());
  ::close(file);
}

} // namespace

// The program's definition comes before the C library's for every caller,
// Qt's network library among them.
extern "C" int getaddrinfo(const char *Node, const char *Service, const addrinfo *Hints,
                           addrinfo **Result) noexcept {
  if (Node && Unanswered(Node)) {
    Note(Node);
    std::this_thread::sleep_for(SilentResolverWait);
    return EAI_AGAIN;
  }
  using TGetAddrInfo = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
  static const auto system = reinterpret_cast<TGetAddrInfo>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  return system ? system(Node, Service, Hints, Result) : EAI_SYSTEM;
}

int main(int argc, char **argv) {
  if (argc != 3 && argc != 5) return 2;
  bool dnsOk = false, httpOk = false;
  const quint16 dnsPort = QString::fromLatin1(argv[1]).toUShort(&dnsOk);
  const quint16 httpPort = QString::fromLatin1(argv[2]).toUShort(&httpOk);
  if (!dnsOk || !httpOk) return 2;
  const QString mapHost = argc == 5 ? QString::fromLatin1(argv[3]) : QStringLiteral("127.0.0.1");
  if (argc == 5) NotesFile = argv[4];
  WebHostName = QUrl(WebHost()).host().toLower().toStdString();
  TGeoServiceConfig config = DefaultGeoServiceConfig();
  config.DnsServer = QStringLiteral("127.0.0.1");
  config.DnsPort = dnsPort;
  config.BaseURL = QStringLiteral("http://%1:%2").arg(mapHost).arg(httpPort);
  // A probe that gets no answer waits as long as the lookup lets it.
  config.ProbeTimeoutMs = 60000;
  SetDefaultGeoServiceConfig(config);
  // The program sees no arguments, as when the user starts it.
  return RunProgram(1, argv);
}
