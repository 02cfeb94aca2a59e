#pragma once
// Whether two readings of bencoded values (TreeValue, FlatValue) say the same: the same kinds,
// integers and bytes, list items in order and dictionary entries in order, all the way down.

#include <algorithm>
#include <string_view>
#include <vector>

// The same kind, and for a scalar the same integer or bytes.
template <typename A, typename B>
bool SameScalar(A a, B b)
{
    return static_cast<bool>(a) == static_cast<bool>(b) && a.IsInteger() == b.IsInteger() &&
           a.IsString() == b.IsString() && a.IsList() == b.IsList() && a.IsDictionary() == b.IsDictionary() &&
           a.Integer() == b.Integer() && a.Bytes() == b.Bytes();
}

template <typename A, typename B>
bool SameValue(A a, B b)
{
    if (!SameScalar(a, b))
        return false;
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
    // Lookup by key finds what the walk found (compared shallowly: the walk compared the rest,
    // and a deep comparison here would double the work at every level of nesting).
    return std::all_of(keysA.begin(), keysA.end(),
                       [&](std::string_view key) { return SameScalar(a.Lookup(key), b.Lookup(key)); });
}
