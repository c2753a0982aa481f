#include "fakedns.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The question's name and the offset just past its type and class; -1 for a
// query that does not hold one.
int ReadQuestion(const QByteArray &Packet, TDnsQuery &Query) {
  // The DNS header takes 12 bytes; the question's name starts right after it.
  int Pos = 12;
  QByteArrayList Labels;
  while (Pos < Packet.size()) {
    const int Length = static_cast<unsigned char>(Packet[Pos]);
    ++Pos;
    if (Length == 0) break;
    // A length over 63, as a compression pointer has, fails the read, as does a label running past
    // the packet.
    if (Length > 63 || Pos + Length > Packet.size()) return -1;
    Labels.append(Packet.mid(Pos, Length));
    Pos += Length;
  }
  // Type and class need four more bytes after the name's closing zero.
  if (Pos + 4 > Packet.size()) return -1;
  auto Word = [&Packet](int At) {
    return (static_cast<unsigned char>(Packet[At]) << 8) | static_cast<unsigned char>(Packet[At + 1]);
  };
  Query.Name = Labels.join('.');
  Query.Type = Word(Pos);
  Query.Class = Word(Pos + 2);
  Query.RecursionDesired = (static_cast<unsigned char>(Packet[2]) & 0x01) != 0;
  return Pos + 4;
}

} // namespace

TFakeDns::TFakeDns(TMode Mode) : FMode(Mode) {
  FSocket = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Address.sin_port = 0;
  // FPort is set only when bind succeeds.
  if (FSocket >= 0 && bind(FSocket, reinterpret_cast<sockaddr *>(&Address), sizeof Address) == 0) {
    socklen_t Length = sizeof Address;
    getsockname(FSocket, reinterpret_cast<sockaddr *>(&Address), &Length);
    FPort = ntohs(Address.sin_port);
  }
  FThread = std::thread([this] { Serve(); });
}

TFakeDns::~TFakeDns() {
  // Serve sees FStop once its current poll of up to 20 ms ends, so join waits about that long.
  FStop = true;
  FThread.join();
  if (FSocket >= 0) close(FSocket);
}

QList<TDnsQuery> TFakeDns::Queries() const {
  const std::lock_guard Lock(FMutex);
  return FQueries;
}

void TFakeDns::Serve() {
  while (!FStop && FSocket >= 0) {
    pollfd Polled{FSocket, POLLIN, 0};
    if (poll(&Polled, 1, 20) <= 0) continue;
    char Buffer[1500];
    sockaddr_in From{};
    socklen_t FromLength = sizeof From;
    const ssize_t Got =
        recvfrom(FSocket, Buffer, sizeof Buffer, 0, reinterpret_cast<sockaddr *>(&From), &FromLength);
    // Anything shorter than a header is dropped and not recorded.
    if (Got < 12) continue;
    const QByteArray Packet(Buffer, static_cast<qsizetype>(Got));
    TDnsQuery Query;
    const int QuestionEnd = ReadQuestion(Packet, Query);
    {
      const std::lock_guard Lock(FMutex);
      // Recorded even when ReadQuestion failed, with Query left as constructed.
      FQueries.append(Query);
    }
    // Read once, so a single reply never mixes two modes.
    const TMode Mode = FMode;
    if (Mode == TMode::Silent || QuestionEnd < 0) continue;

    // Copying header and question keeps the id and question as asked.
    QByteArray Reply = Packet.left(QuestionEnd);
    // Header: same id; a response, recursion desired as asked, available.
    Reply[2] = static_cast<char>(0x80 | (Packet[2] & 0x01));
    // Response code 5 (refused) for Refuse, 0 otherwise.
    Reply[3] = static_cast<char>(Mode == TMode::Refuse ? 0x85 : 0x80);
    Reply[4] = 0, Reply[5] = 1; // one question
    const bool Answers = Mode == TMode::Answer || Mode == TMode::Malformed || Mode == TMode::AliasOnly;
    Reply[6] = 0, Reply[7] = static_cast<char>(Answers ? 1 : 0); // answers
    Reply[8] = Reply[9] = Reply[10] = Reply[11] = 0;             // no others
    if (Mode == TMode::Answer)
      Reply += QByteArray("\xC0\x0C\x00\x01\x00\x01\x00\x00\x00\x3C\x00\x04\x7F\x00\x00\x01", 16);
    else if (Mode == TMode::AliasOnly)
      Reply += QByteArray(
          "\xC0\x0C\x00\x05\x00\x01\x00\x00\x00\x3C\x00\x14"
          "\x05"
          "alias\x07"
          "example\x04"
          "test\x00",
          32);
    else if (Mode == TMode::Malformed)
      Reply += QByteArray("\xC0\x0C\x00\x01\x00", 5);
    sendto(FSocket, Reply.constData(), static_cast<size_t>(Reply.size()), 0,
           reinterpret_cast<sockaddr *>(&From), FromLength);
  }
}
