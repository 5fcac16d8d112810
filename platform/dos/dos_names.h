// DOS names as pure string functions: 8.3 canonical forms, the FCB form that
// searches match against, the wildcard rules, the plain DOS form of a host
// name, the NAME~N.EXT aliases, and the host name of a name made through DOS.
// Nothing here touches the host or the drive state. Only platform/dos*.cpp,
// the settings (the --pattern rule) and their tests include it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// A name in FCB form: 8 name characters and 3 extension characters, padded
// with spaces, no dot ("README  TXT").
struct FcbName {
    char Ch[11];
};

// True for a character DOS accepts in a file name (wildcards not included):
// letters, digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~ and codes 128..254.
bool IsDosNameChar(uint8_t c);

// The canonical form of one typed path component: upper case (a..z only),
// name 1..8 characters, an optional dot and extension of 1..3, a trailing dot
// dropped ("FOO." is FOO). "." and ".." are kept as they are. With
// allowWild, "?" and "*" count as name characters. False when the component
// is not a valid DOS name (too long, several dots, a forbidden character).
bool CanonicalComponent(std::string_view in, bool allowWild, std::string& out);

// True when the text contains "?" or "*".
bool HasWildcards(std::string_view s);

// The search template of the last part of a find-first pattern, by the DOS
// rules: name and extension separately, "*" fills the rest of its part with
// "?", characters beyond 8 + 3 ignored, no dot means no extension ("*" is
// "????????   "). "." and ".." stand for themselves. False for characters DOS
// does not accept.
bool MakeSearchTemplate(std::string_view last, FcbName& out);

// The FCB form of a canonical DOS name ("." and ".." included).
FcbName ToFcb(std::string_view dosName);

// "?" matches any character or the padding; everything else must be equal.
bool MatchTemplate(const FcbName& tmpl, const FcbName& name);

// The DOS name of a host name when its upper-case form is a valid 8.3 name
// (code page 437 characters, no leading dot); false when it needs an alias.
bool PlainDosName(std::string_view hostName, std::string& out);
// The same in FCB form, without allocating; exact is true when the host
// name is already that DOS name (upper case, nothing but ASCII).
bool PlainDosFcb(std::string_view hostName, FcbName& out, bool& exact);

// The parts an alias is built from: up to 6 name characters and up to 3
// extension characters, in DOS characters, upper case ("long file.text"
// gives LONGFI and TEX; ".bashrc" gives BASHRC; "..." gives "_").
void AliasStem(std::string_view hostName, std::string& base, std::string& ext);

// base~n.ext with base cut so that the name part stays within 8 characters;
// empty when n cannot be written (n < 1 or n > 9,999,999).
std::string MakeAliasName(const std::string& base, const std::string& ext, uint32_t n);

// An alias stem in fixed buffers: what AliasStem gives, without allocating.
struct StemRec {
    char Base[6];
    uint8_t BaseLen;
    char Ext[3];
    uint8_t ExtLen;
};
void AliasStemOf(std::string_view hostName, StemRec& out);
// MakeAliasName in FCB form; false when n cannot be written.
bool MakeAliasFcb(const StemRec& stem, uint32_t n, FcbName& out);

// The canonical name of an FCB name ("README  TXT" is README.TXT, ".  " is
// "."), zero padded to 12 bytes; its length.
size_t FcbToName(const FcbName& fcb, char (&out)[12]);

// The host name of a canonical DOS name made through DOS: letters in lower
// case, codes 128..254 as UTF-8.
std::string HostNameOfDos(std::string_view dosName);

// Upper case of a..z only, every other byte unchanged.
std::string UpperAscii(std::string_view s);

}  // namespace dos
