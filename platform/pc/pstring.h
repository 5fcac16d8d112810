// Length-prefixed strings of fixed capacity, the system's one string type.
// Characters are code page 437 bytes; positions are 1-based as in the
// algorithms that use them. Assigning a longer value keeps its first
// characters. Nothing here allocates.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <int Cap>
struct PStr {
    static_assert(Cap >= 1 && Cap <= 255, "a length byte holds 0..255");
    static constexpr int Capacity = Cap;

    uint8_t Len = 0;       // characters in use, 0..Cap
    uint8_t Ch[Cap] = {};  // Ch[0] is character 1

    constexpr PStr() = default;
    PStr(const char* s) { Assign(std::string_view(s ? s : "")); }
    PStr(std::string_view s) { Assign(s); }
    template <int C2>
    PStr(const PStr<C2>& o) {
        AssignBytes(o.Ch, o.Len);
    }

    template <int C2>
    PStr& operator=(const PStr<C2>& o) {
        AssignBytes(o.Ch, o.Len);
        return *this;
    }
    PStr& operator=(const char* s) {
        Assign(std::string_view(s ? s : ""));
        return *this;
    }

    void Assign(std::string_view s) { AssignBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
    void AssignBytes(const uint8_t* p, size_t n) {
        if (n > static_cast<size_t>(Cap)) n = Cap;
        if (n) std::memmove(Ch, p, n);
        Len = static_cast<uint8_t>(n);
    }

    int Length() const { return Len; }
    bool Empty() const { return Len == 0; }
    void Clear() { Len = 0; }
    // Sets the length byte; new positions are filled with `fill`.
    void SetLength(int n, uint8_t fill = ' ') {
        if (n < 0) n = 0;
        if (n > Cap) n = Cap;
        for (int i = Len; i < n; ++i) Ch[i] = fill;
        Len = static_cast<uint8_t>(n);
    }

    // 1-based access; positions outside 1..Cap are a programming error.
    uint8_t& operator[](int i) { return Ch[Clamp(i) - 1]; }
    uint8_t operator[](int i) const { return Ch[Clamp(i) - 1]; }

    // Appends; characters beyond the capacity are dropped.
    PStr& Append(uint8_t c) {
        if (Len < Cap) Ch[Len++] = c;
        return *this;
    }
    template <int C2>
    PStr& Append(const PStr<C2>& o) {
        for (int i = 0; i < o.Len; ++i) Append(o.Ch[i]);
        return *this;
    }
    PStr& Append(std::string_view s) {
        for (char c : s) Append(static_cast<uint8_t>(c));
        return *this;
    }
    template <class T>
    PStr& operator+=(const T& v) {
        return Append(v);
    }

    // Pascal Copy: count characters from 1-based pos, clipped to the text.
    PStr Copy(int pos, int count) const {
        PStr r;
        if (pos < 1) pos = 1;
        for (int i = pos; i < pos + count && i <= Len; ++i) r.Append(Ch[i - 1]);
        return r;
    }
    // Pascal Insert: c at 1-based pos; the last character falls off when full.
    void InsertChar(int pos, uint8_t c) {
        if (pos < 1) pos = 1;
        if (pos > Len + 1) pos = Len + 1;
        if (pos > Cap) return;
        int n = Len < Cap ? Len + 1 : Cap;
        for (int i = n; i > pos; --i) Ch[i - 1] = Ch[i - 2];
        Ch[pos - 1] = c;
        Len = static_cast<uint8_t>(n);
    }
    // Pascal Delete: count characters from 1-based pos.
    void Delete(int pos, int count) {
        if (pos < 1 || pos > Len || count <= 0) return;
        if (count > Len - pos + 1) count = Len - pos + 1;
        for (int i = pos; i + count <= Len; ++i) Ch[i - 1] = Ch[i + count - 1];
        Len = static_cast<uint8_t>(Len - count);
    }
    // 1-based position of the first c, 0 when absent.
    int Find(uint8_t c) const {
        for (int i = 0; i < Len; ++i)
            if (Ch[i] == c) return i + 1;
        return 0;
    }

    std::string Str() const { return std::string(reinterpret_cast<const char*>(Ch), Len); }

    template <int C2>
    bool operator==(const PStr<C2>& o) const {
        return Len == o.Len && std::memcmp(Ch, o.Ch, Len) == 0;
    }
    bool operator==(const char* s) const { return *this == PStr<255>(s); }

private:
    static int Clamp(int i) { return i < 1 ? 1 : (i > Cap ? Cap : i); }
};

using PString = PStr<255>;
