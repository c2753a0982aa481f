// A DNS server for the tests on an ephemeral UDP port of 127.0.0.1. It runs
// on a thread of its own, since the probe waits without an event loop.
#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <mutex>
#include <thread>

struct TDnsQuery {
  QByteArray Name; // dotted
  int Type = 0;
  int Class = 0;
  bool RecursionDesired = false;
};

class TFakeDns {
public:
  enum class TMode {
    Answer,    // one A record, 127.0.0.1
    NoRecords, // a well-formed answer with an empty answer section
    Refuse,    // the rcode REFUSED
    Malformed, // announces an answer record and stops short of it
    AliasOnly, // one CNAME record and no address
    Silent,    // reads the query, never answers
  };

  explicit TFakeDns(TMode Mode = TMode::Answer);
  ~TFakeDns();
  TFakeDns(const TFakeDns &) = delete;
  TFakeDns &operator=(const TFakeDns &) = delete;

  quint16 Port() const { return FPort; }
  void SetMode(TMode Mode) { FMode = Mode; }
  QList<TDnsQuery> Queries() const;

private:
  void Serve();

  int FSocket = -1;
  quint16 FPort = 0;
  std::atomic<TMode> FMode;
  std::atomic<bool> FStop{false};
  mutable std::mutex FMutex;
  QList<TDnsQuery> FQueries;
  std::thread FThread;
};
