#pragma once
// Fetching the maker's motto file and merging its new mottos.
#include <QString>

#include <functional>

class QWidget;
class TMottoLists;

// Copies the body at an address into a file; true when the file holds it.
using TDownloadFunction = std::function<bool(const QString &URL, const QString &FileName)>;

// Downloads the motto file from the maker's web host into Quillane.mot in the
// settings folder (created when missing), merges it into Lists and tells the
// user how many mottos were added. A failed download is reported as such; a
// file that came but could not be written (Download raised EFileError) is
// reported as that error, and Quillane.mot keeps what it held.
// Shows the busy cursor meanwhile. Returns the number added, or -1 when the
// download failed. Download defaults to the program's DownloadFile.
int DownloadMottos(TMottoLists &Lists, QWidget *Parent, const TDownloadFunction &Download = {});

// Where DownloadMottos puts the motto file: Quillane.mot in the settings
// folder; empty when no data folder is known.
QString DownloadedMottoFileName();

// The messages of DownloadMottos.
QString MottosAddedMessage(int Count);
QString NoMottosMessage();
