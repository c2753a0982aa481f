// The connectivity probe: one A query straight to a public DNS server,
// through c-ares, never through the system's resolver.
#include "online/geoservices.h"
#include "online/programend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <ares.h>
#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr int ClassIN = 1;
constexpr int TypeA = 1;

bool LibraryReady() {
  static const bool Ready = ares_library_init(ARES_LIB_INIT_ALL) == ARES_SUCCESS;
  return Ready;
}

// The longest stretch the probe waits without letting the windows repaint.
constexpr int SliceMs = 50;

// On the GUI thread, the windows go on painting while the probe waits; the
// user's input waits for the probe's caller.
void KeepWindowsPainted() {
  const QCoreApplication *App = QCoreApplication::instance();
  if (App && App->thread() == QThread::currentThread())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

struct TProbeState {
  bool Done = false;
  bool Answered = false;
};

// True for a well-formed reply whose answer section holds a record.
bool HoldsAnswer(const unsigned char *Buffer, int Length) {
  if (!Buffer || Length < 12) return false;
  const int AnswerCount = (Buffer[6] << 8) | Buffer[7];
  if (AnswerCount == 0) return false;
  hostent *Host = nullptr;
  ares_addrttl Addresses[8];
  int Count = 8;
  const int Status = ares_parse_a_reply(Buffer, Length, &Host, Addresses, &Count);
  if (Host) ares_free_hostent(Host);
  // ENODATA: well-formed, with records that are not addresses (an alias).
  return Status == ARES_SUCCESS || Status == ARES_ENODATA;
}

void QueryDone(void *Arg, int Status, int /*Timeouts*/, unsigned char *Buffer, int Length) {
  auto *State = static_cast<TProbeState *>(Arg);
  State->Done = true;
  State->Answered = Status == ARES_SUCCESS && HoldsAnswer(Buffer, Length);
}

bool ServerNode(const QString &Address, quint16 Port, ares_addr_port_node &Node) {
  Node = ares_addr_port_node{};
  Node.udp_port = Port;
  Node.tcp_port = Port;
  const QByteArray Text = Address.toLatin1();
  if (inet_pton(AF_INET, Text.constData(), &Node.addr.addr4) == 1) {
    Node.family = AF_INET;
    return true;
  }
  if (inet_pton(AF_INET6, Text.constData(), &Node.addr.addr6) == 1) {
    Node.family = AF_INET6;
    return true;
  }
  return false;
}

class TChannel {
public:
  TChannel() = default;
  TChannel(const TChannel &) = delete;
  TChannel &operator=(const TChannel &) = delete;
  ~TChannel() {
    if (FReady) ares_destroy(FChannel);
  }
  bool Init(int TimeoutMs) {
    ares_options Options{};
    Options.timeout = TimeoutMs;
    Options.tries = 1;
    // A refusal or failure answer ends the query at once.
    Options.flags = ARES_FLAG_NOCHECKRESP;
    FReady = ares_init_options(&FChannel, &Options, ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_FLAGS) ==
             ARES_SUCCESS;
    return FReady;
  }
  ares_channel Get() const { return FChannel; }

private:
  ares_channel FChannel = nullptr;
  bool FReady = false;
};

} // namespace

bool CheckConnection(const QString &Host) { return CheckConnection(Host, DefaultGeoServiceConfig()); }

bool CheckConnection(const QString &Host, const TGeoServiceConfig &Config) {
  // A probe time-out of 0 or less leaves no time to ask.
  const int TimeoutMs = Config.ProbeTimeoutMs;
  // Once the program ends, nothing is asked.
  if (Host.isEmpty() || TimeoutMs <= 0 || TProgramEnd::Begun() || !LibraryReady()) return false;
  ares_addr_port_node Server;
  if (!ServerNode(Config.DnsServer, Config.DnsPort, Server)) return false;
  // Before the channel: a query still pending when the channel goes reports
  // into it.
  TProbeState State;
  TChannel Channel;
  if (!Channel.Init(TimeoutMs) || ares_set_servers_ports(Channel.Get(), &Server) != ARES_SUCCESS)
    return false;

  const QByteArray Name = Host.toUtf8();
  ares_query(Channel.Get(), Name.constData(), ClassIN, TypeA, QueryDone, &State);

  const QDeadlineTimer Deadline(TimeoutMs);
  while (!State.Done) {
    const qint64 Left = Deadline.remainingTime();
    // The program's end, met while the windows were painted, stops the wait.
    if (Left <= 0 || TProgramEnd::Begun()) {
      ares_cancel(Channel.Get()); // calls QueryDone, not answered
      break;
    }
    ares_socket_t Sockets[ARES_GETSOCK_MAXNUM];
    const int Mask = ares_getsock(Channel.Get(), Sockets, ARES_GETSOCK_MAXNUM);
    pollfd Polled[ARES_GETSOCK_MAXNUM];
    nfds_t Count = 0;
    for (int I = 0; I < ARES_GETSOCK_MAXNUM; ++I) {
      short Events = 0;
      if (ARES_GETSOCK_READABLE(Mask, I)) Events |= POLLIN;
      if (ARES_GETSOCK_WRITABLE(Mask, I)) Events |= POLLOUT;
      if (Events) Polled[Count++] = pollfd{Sockets[I], Events, 0};
    }
    timeval Max{static_cast<time_t>(Left / 1000), static_cast<suseconds_t>((Left % 1000) * 1000)};
    timeval Wait{};
    const timeval *Next = ares_timeout(Channel.Get(), &Max, &Wait);
    const int WaitMs = static_cast<int>(Next->tv_sec * 1000 + (Next->tv_usec + 999) / 1000);
    const int Ready = poll(Polled, Count, std::min(WaitMs, SliceMs));
    if (Ready < 0 && errno != EINTR) break;
    KeepWindowsPainted();
    if (Ready <= 0) {
      ares_process_fd(Channel.Get(), ARES_SOCKET_BAD, ARES_SOCKET_BAD); // time-outs
      continue;
    }
    for (nfds_t I = 0; I < Count && !State.Done; ++I) {
      const short Got = Polled[I].revents;
      ares_process_fd(Channel.Get(), (Got & (POLLIN | POLLERR | POLLHUP)) ? Polled[I].fd : ARES_SOCKET_BAD,
                      (Got & POLLOUT) ? Polled[I].fd : ARES_SOCKET_BAD);
    }
  }
  if (!State.Done) ares_cancel(Channel.Get());
  return State.Answered;
}
