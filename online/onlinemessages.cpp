/*
 * Routes the online services' messages through a replaceable sink kept in one shared value, and
 * falls back to a plain Qt message box when no sink is set. ShowOnlineMessage reads the sink
 * afresh on each call, drops the message once the program's end has begun, and turns any exception
 * into a line on stderr.
 */
#include "online/onlinemessages.h"

#include "online/programend.h"
#include "online/sharedvalue.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

TSharedValue<OnlineMessageSink> &CurrentSink() {
  static TSharedValue<OnlineMessageSink> Sink;
  return Sink;
}

void PlainBox(QWidget *Parent, TOnlineMessageKind Kind, const QString &Text) {
  QMessageBox Box(Kind == TOnlineMessageKind::Error ? QMessageBox::Critical : QMessageBox::Information,
                  QApplication::applicationName(), Text, QMessageBox::Ok, Parent);
  // Plain text, so any markup in the message is shown as written rather than rendered.
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

} // namespace

OnlineMessageSink SetOnlineMessageSink(OnlineMessageSink Sink) {
  OnlineMessageSink Previous = CurrentSink().Get();
  CurrentSink().Set(std::move(Sink));
  return Previous;
}

void ShowOnlineMessage(QWidget *Parent, TOnlineMessageKind Kind, const QString &Text) noexcept {
  // No one is left to read it.
  if (TProgramEnd::Begun()) return;
  try {
    const OnlineMessageSink Sink = CurrentSink().Get();
    if (Sink)
      Sink(Parent, Kind, Text);
    else
      PlainBox(Parent, Kind, Text);
  } catch (...) {
    std::fputs("orvatide: a message could not be shown\n", stderr);
  }
}
