#pragma once
// String and desktop utilities. Positions count from 1; 0 means not found. Where case
// is ignored, only the ASCII letters are folded (AsciiCase.h).

#include <string>
#include <utility>

#include "AsciiCase.h"
#include "TDesktop.h"

// Strings.
std::string TrimRightChars(const std::string& s, const std::string& set);
std::string TrimLeftChars(const std::string& s, const std::string& set);
// Splits at the first occurrence of sep; head may be the same variable as s.
void SplitAt(const std::string& s, const std::string& sep, std::string& head, std::string& tail);
std::string JoinWithSep(const std::string& a, const std::string& b, const std::string& sep);
std::string EnsurePrefix(const std::string& s, const std::string& prefix);
int PosNoCase(const std::string& sub, const std::string& s);
int PosCase(const std::string& sub, const std::string& s, bool caseSensitive);
std::string ReplaceStr(const std::string& s, const std::string& oldText, const std::string& newText,
                       bool caseSensitive, bool all);

// Desktop.
void SaveCursorHourglass(TCursorShape& saved);
void RestoreCursor(TCursorShape saved);
void ProcessPendingMessages();
void ShowMsg(TMsgKind kind, const std::string& text);
void ShowMsg(TMsgKind kind, const std::string& text, const std::string& details);
void ShowErrorCode(int code, const std::string& what);
std::string ErrorCodeText(int code, const std::string& what);  // "Error %04X: %s"
std::string GetEnvVar(const std::string& name);
std::string ChangeExt(const std::string& file, const std::string& ext);
std::string ExeFileName();
bool IsShellBuiltin(const std::string& s);
constexpr int kShowNormal = 1;
int ShellOpenCmd(const std::string& cmdLine, int show);
int ShellOpen(const std::string& cmdLine);
