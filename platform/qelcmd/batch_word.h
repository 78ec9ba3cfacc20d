// The words of a batch command and the substitution of %0-%9 in them.
// Substitution comes after the line has been split into words, so no
// character of an argument is ever read as syntax: a word that is exactly %1
// becomes argument 1 as it stands, blanks, quotes, & and | included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelcmd {

// One word in the two forms it is needed in.
struct Word {
  std::string dos;   // OEM: a command's name, DEL's patterns, a CALLed batch file's arguments
  std::string host;  // UTF-8: a host program's argument; %~hN gives the host path exactly
};

// A word given in OEM, with its host form.
Word PlainWord(std::string_view dos);

// The arguments of a running batch file; %0 is the batch file as named.
using BatchArguments = std::vector<Word>;

// Substitutes in text: %0-%9 each by that argument, %~h0-%~h9 by the host
// path of that argument as a DOS path (the argument itself when it names no
// place), %% by %. Any other % stays. missing is set when the text refers to
// an argument the batch file was not given; such a reference gives nothing.
Word Substitute(std::string_view text, const BatchArguments& arguments, bool& missing);

// OEM text upper-cased, for comparing command names.
std::string UpperOem(std::string_view text);

}  // namespace qelcmd
