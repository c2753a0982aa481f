// The clock as the program runs it, with its map service and its connection
// probe on this machine: the tests of the program's end during a place
// lookup start it (the program itself asks the public services).
//
// Usage: app_localmaps_clock DNS_PORT HTTP_PORT
//   DNS_PORT   a UDP port of 127.0.0.1 that the probe asks
//   HTTP_PORT  a TCP port of 127.0.0.1 where the map service is (plain HTTP)
#include "app/program.h"
#include "online/geoservices.h"

#include <QString>

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  bool dnsOk = false, httpOk = false;
  const quint16 dnsPort = QString::fromLatin1(argv[1]).toUShort(&dnsOk);
  const quint16 httpPort = QString::fromLatin1(argv[2]).toUShort(&httpOk);
  if (!dnsOk || !httpOk) return 2;
  TGeoServiceConfig config = DefaultGeoServiceConfig();
  config.DnsServer = QStringLiteral("127.0.0.1");
  config.DnsPort = dnsPort;
  config.BaseURL = QStringLiteral("http://127.0.0.1:%1").arg(httpPort);
  // A probe that gets no answer waits as long as the lookup lets it.
  config.ProbeTimeoutMs = 60000;
  SetDefaultGeoServiceConfig(config);
  // The program sees no arguments, as when the user starts it.
  return RunProgram(1, argv);
}
