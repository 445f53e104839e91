// The program's settings file Trevio.ini (2938 bytes, header "iniver01"):
// language, five recent projects, print options, the user colour schemes
// 3..10 and the current scheme; and the list of recent projects.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "core/Global.h"

namespace trevio {

constexpr qsizetype kIniFileSize = 2938;
constexpr qsizetype kIniSchemeRecordSize = 208;
constexpr int kIniHighestScheme = 10;  // always written
constexpr int kHistoryPathLength = 250;  // the field; a longer path is kept whole beside the image

// The settings file's bytes for a state.
QByteArray fncIniToBytes(const Global& state);

// Outcome of reading a settings file's bytes into a state.
struct IniReadResult {
    bool headerOk = false;  // the first 8 bytes are "iniver01"
    bool complete = false;  // every field the file announces was present
    QStringList rejected;   // names of values that were out of range and kept their defaults
};
// Reads the fields of a settings file into state. A file with another
// header changes nothing; a value out of range (a language other than 1000
// or 2000, a print orientation other than 1 or 2, a current scheme outside
// 1..10) keeps the value state held; a short file sets the fields it holds
// whole and keeps the others.
IniReadResult fncIniFromBytes(QByteArrayView bytes, Global& state);

// Where the settings file is read from and written to.
QString fncIniFilePath();

// Reads Trevio.ini into g() when it exists, then rebuilds the recent-project
// menu and applies the language to the workspace.
void subIniLoad();
// Writes Trevio.ini from g(); the older file is replaced only once the new
// one is complete.
void subIniSave();

// Puts a project path, whole, at the head of the recent-project list (a path already
// in it moves to the head) and rebuilds the menu.
void subHistoryNew(const QString& sProjectName);
// Caption of recent-project item k: "&", k + 1, a blank and the path; empty
// when entry k is free (the item is hidden).
QString fncHistoryCaption(int k);
// Rebuilds the five recent-project menu items from HistoryList.
void subHistoryRefresh();
// Opens the project of recent-project item Index: closes an open project
// first, then loads the one of the list. A project file that cannot be
// opened is told in one box and the open project stays open. True when the
// list's project was loaded (the load may still have failed).
bool mnuhistory_Click(int Index);

}  // namespace trevio
