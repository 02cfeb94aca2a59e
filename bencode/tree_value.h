#pragma once
// A value of a CAtom tree behind the same questions a FlatValue answers (bencode/flat_document.h),
// so that one reader serves both a tree and a flat document.

#include <cstdint>
#include <string_view>

#include "bencode/atom.h"

class TreeValue {
public:
    TreeValue() = default;
    explicit TreeValue(const CAtom* atom) : atom_(atom) {}

    explicit operator bool() const { return atom_ != nullptr; }
    // Every integer the decoder reads is a CAtomLong.
    bool IsInteger() const { return atom_ && atom_->IsLong(); }
    bool IsString() const { return atom_ && atom_->IsString(); }
    bool IsList() const { return atom_ && atom_->IsList(); }
    bool IsDictionary() const { return atom_ && atom_->IsDicti(); }
    int64_t Integer() const { return IsInteger() ? static_cast<const CAtomLong*>(atom_)->GetValue() : 0; }
    std::string_view Bytes() const
    {
        if (!IsString())
            return {};
        const auto* text = static_cast<const CAtomString*>(atom_);
        return {text->bytes, static_cast<size_t>(text->length)};
    }
    ByteString AsText() const { return atom_ ? atom_->AsText() : ByteString(); }
    TreeValue Lookup(std::string_view key) const
    {
        return IsDictionary() ? TreeValue(static_cast<const CAtomDicti*>(atom_)->Lookup(key)) : TreeValue();
    }
    template <typename Visit>
    void ForEachItem(Visit visit) const
    {
        if (IsList())
            for (const CAtom* item : static_cast<const CAtomList*>(atom_)->Items())
                visit(TreeValue(item));
    }
    template <typename Visit>
    void ForEachEntry(Visit visit) const
    {
        if (IsDictionary())
            for (const auto& [key, value] : static_cast<const CAtomDicti*>(atom_)->entries)
                visit(std::string_view(key), TreeValue(value));
    }

private:
    const CAtom* atom_ = nullptr;
};
