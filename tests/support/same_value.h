#pragma once
// Whether two readings of bencoded values (TreeValue, FlatValue) say the same: the same kinds,
// integers and bytes, list items in order and dictionary entries in order, all the way down.

#include <string_view>
#include <vector>

template <typename A, typename B>
bool SameValue(A a, B b)
{
    if (static_cast<bool>(a) != static_cast<bool>(b))
        return false;
    if (!a)
        return true;
    if (a.IsInteger() != b.IsInteger() || a.IsString() != b.IsString() || a.IsList() != b.IsList() ||
        a.IsDictionary() != b.IsDictionary())
        return false;
    if (a.IsInteger())
        return a.Integer() == b.Integer();
    if (a.IsString())
        return a.Bytes() == b.Bytes();
    std::vector<std::string_view> keysA;
    std::vector<std::string_view> keysB;
    std::vector<A> valuesA;
    std::vector<B> valuesB;
    a.ForEachItem([&valuesA](A item) { valuesA.push_back(item); });
    b.ForEachItem([&valuesB](B item) { valuesB.push_back(item); });
    a.ForEachEntry([&](std::string_view key, A value) {
        keysA.push_back(key);
        valuesA.push_back(value);
    });
    b.ForEachEntry([&](std::string_view key, B value) {
        keysB.push_back(key);
        valuesB.push_back(value);
    });
    if (keysA != keysB || valuesA.size() != valuesB.size())
        return false;
    for (size_t i = 0; i < valuesA.size(); ++i)
        if (!SameValue(valuesA[i], valuesB[i]))
            return false;
    // Lookup by key finds what the walk found.
    for (size_t i = 0; i < keysA.size(); ++i)
        if (!SameValue(a.Lookup(keysA[i]), b.Lookup(keysA[i])))
            return false;
    return true;
}
