// Where the online services show their messages: notices ("Location Not
// Found: ...") and the errors of a place lookup. The program routes them to
// its own message helper; until then, and after SetOnlineMessageSink({}),
// they appear in plain message boxes.
#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class TOnlineMessageKind { Notice, Error };

using OnlineMessageSink = std::function<void(QWidget *Parent, TOnlineMessageKind Kind, const QString &Text)>;

// Installs the sink; returns the one it replaces (empty for the plain boxes).
OnlineMessageSink SetOnlineMessageSink(OnlineMessageSink Sink);

// Shows the message through the sink in force; never throws. Nothing is
// shown once the program's end has begun (TProgramEnd).
void ShowOnlineMessage(QWidget *Parent, TOnlineMessageKind Kind, const QString &Text) noexcept;
