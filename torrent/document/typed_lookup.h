#pragma once
// Reading a dictionary of a torrent by key and kind: every query takes a value only when it is
// of the kind it expects, and treats any other kind as absent.

#include <string_view>

#include "bencode/atom.h"

// The value under `key` when it is an integer (every integer the decoder reads is a
// CAtomLong), else null.
inline const CAtomLong* LookupInteger(const CAtomDicti& dict, std::string_view key)
{
    const CAtom* value = dict.Lookup(key);
    return value && value->IsLong() ? static_cast<const CAtomLong*>(value) : nullptr;
}

inline const CAtomString* LookupString(const CAtomDicti& dict, std::string_view key)
{
    const CAtom* value = dict.Lookup(key);
    return value && value->IsString() ? static_cast<const CAtomString*>(value) : nullptr;
}

inline const CAtomList* LookupList(const CAtomDicti& dict, std::string_view key)
{
    const CAtom* value = dict.Lookup(key);
    return value && value->IsList() ? static_cast<const CAtomList*>(value) : nullptr;
}

inline const CAtomDicti* LookupDicti(const CAtomDicti& dict, std::string_view key)
{
    const CAtom* value = dict.Lookup(key);
    return value && value->IsDicti() ? static_cast<const CAtomDicti*>(value) : nullptr;
}

// The bytes of a string value as they are, zero bytes included.
inline std::string_view BytesOf(const CAtomString& text)
{
    return {text.bytes, static_cast<size_t>(text.length)};
}
