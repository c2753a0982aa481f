// The place lookup form: a modal window that runs one lookup of a place
// text once it is shown (the probe, the geocoding request, and an elevation
// and a time-zone request for each place found with a position) and lets
// the user pick one of those places, one grid row each. Keys and clicks
// made while the lookup runs are dropped, so the whole lookup has a time
// limit (a minute): once it has passed, no further request is made, the
// places already complete are offered, and one notice names the limit. The
// limit counts the service's time only (the probe, the requests and the
// reading of their replies), not the time that the lookup's own message
// boxes wait for the user. Each request waits no longer than the lookup has
// left, less the time kept for reading its reply; a request that runs out
// of its own time-out first is an error that names that time-out.
//
// Once the program's end has begun (TProgramEnd) the lookup stops at once
// (its probe and request with it), and the form closes as a cancel and
// shows nothing.
//
// Row layout of SGG (result rows 0..n-1, the titles are the header):
//   0 place name, 1 description, 2 type, 3 latitude text, 4 longitude text,
//   5 elevation (m), 6 time-zone id, 7 time-zone name, 8 standard offset
//   text, 9 daylight-saving offset text, 10 ReferenceDate, 11 (hidden) the
//   offset text of the total offset at the reference instant.
#pragma once

#include "online/geoservices.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QCloseEvent;
class QDialogButtonBox;
class QLabel;
class QShowEvent;
class QTableWidget;

class TGeoSearchForm : public QDialog {
  Q_OBJECT

public:
  explicit TGeoSearchForm(QWidget *Owner, const TGeoServiceConfig &Config = DefaultGeoServiceConfig());
  ~TGeoSearchForm() override;

  // Set before showing: the place text as the user typed it, the date-time
  // text shown in column 10, and the instant of the time-zone requests
  // (seconds since 1970-01-01 00:00 UTC).
  QString SearchText;
  QString ReferenceDate;
  long double ReferenceTimestamp = 0;

  // Of the last lookup: its results, and the elevation as shown and the
  // time-zone answer of the last row filled.
  TGCodeArray Results;
  QString Elevation;
  TGTimeZoneRec TimeZoneInfo;

  QTableWidget *SGG = nullptr;
  QLabel *Panel1 = nullptr;
  QDialogButtonBox *ButtonPanel1 = nullptr;

  // Whether the lookup is running (the form cannot be closed meanwhile,
  // unless the program ends).
  bool Busy() const { return FBusy; }

  // The time limit of the whole lookup (set before showing); a value of 0 or
  // less sets the default.
  static constexpr int DefaultLookupTimeLimitMs = 60000;
  int LookupTimeLimitMs() const { return FLookupTimeLimitMs; }
  void SetLookupTimeLimitMs(int Milliseconds) {
    FLookupTimeLimitMs = Milliseconds > 0 ? Milliseconds : DefaultLookupTimeLimitMs;
  }
  // The part of the limit kept for reading the last reply: a request's waits
  // end this long before the limit, and no request starts with less left.
  // Reading a reply is bounded by its size (MaxReplyBytes) and takes a
  // moment; the reserve leaves room for a slow or busy machine.
  static constexpr int ReadingReserveMs = 2000;
  // The notice of a lookup that ran out of its time limit.
  static QString TimeLimitText(int LimitMs);

  // The clock that the time limit is measured with, in milliseconds: a
  // monotonic clock (MonotonicMs) unless replaced before showing.
  using TClock = std::function<qint64()>;
  void SetLookupClock(TClock Clock) { FClock = Clock ? std::move(Clock) : TClock(&MonotonicMs); }
  static qint64 MonotonicMs();

  // OK with a result row selected; otherwise the same as Cancel.
  void accept() override;
  void reject() override;
  void done(int Result) override;

  // The cell texts of one result row, in column order, with the offsets
  // as read with Zone (TTimeZoneReply). Each is as wide as its record field
  // at most, or as the longest coordinate, elevation or offset text, except
  // the two texts passed in.
  static QStringList RowTexts(const TGCodeRec &Result, const QString &Elevation, const TGTimeZoneRec &Zone,
                              const TZoneOffsets &Offsets, const QString &ReferenceDate);
  // An elevation in metres shown with one decimal in the user's number
  // format, however long the text it was read from; empty for none and for
  // a value that no place has.
  static QString ElevationText(std::optional<long double> Metres);

protected:
  // The lookup: fills SGG. Runs once, after the form is first shown, while
  // the buttons are disabled, the wait cursor is up and the form's input is
  // dropped; errors it raises are shown by the form.
  virtual void RunLookup();
  const TGeoServiceConfig &Config() const { return FConfig; }

  void showEvent(QShowEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;

private:
  void StartLookup();
  void AddRow(const QStringList &Texts);

  TGeoServiceConfig FConfig;
  int FLookupTimeLimitMs = DefaultLookupTimeLimitMs;
  TClock FClock = &MonotonicMs;
  bool FShown = false;
  bool FBusy = false;
  bool FEnding = false; // within done()
  QString FNotice;
};
