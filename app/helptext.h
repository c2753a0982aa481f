#pragma once
// The setup window's built-in help text: plain lines, each section a heading
// line, a blank line and its paragraphs.
#include <QString>

// The text, naming the maker's web site at SiteAddress.
QString BuiltInHelpText(const QString &SiteAddress);
