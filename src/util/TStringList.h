#pragma once
// Lists of strings, each carrying one attached integer or reference.

#include <cstdint>
#include <string>
#include <vector>

// Where a listing puts its lines, one by one, each with one attached integer: all it needs
// of the list it fills, so that a sorted list box can file lines in batches without finding
// each one's place as it arrives.
class TLineSink {
public:
    virtual ~TLineSink() = default;
    virtual void AppendObject(const std::string& text, intptr_t object) = 0;

    void Append(const std::string& text) { AppendObject(text, 0); }
};

// An ordered list that can be read back and searched.
class TStrings : public TLineSink {
public:
    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    virtual intptr_t Object(int index) const = 0;
    // Appends (or, in a sorted list, inserts in order) and returns the entry's index.
    virtual int AddObject(const std::string& text, intptr_t object) = 0;
    void AppendObject(const std::string& text, intptr_t object) override {
        AddObject(text, object);
    }
    // Index of the first entry equal to text ignoring ASCII letter case, or -1.
    virtual int IndexOf(const std::string& text) const = 0;
    virtual void Clear() = 0;

    int Add(const std::string& text) { return AddObject(text, 0); }
};

// The plain list in memory.
class TStringList : public TStrings {
public:
    int Count() const override { return static_cast<int>(entries.size()); }
    std::string Get(int index) const override { return entries.at(index).text; }
    intptr_t Object(int index) const override { return entries.at(index).object; }
    int AddObject(const std::string& text, intptr_t object) override;
    int IndexOf(const std::string& text) const override;
    void Clear() override { entries.clear(); }

private:
    struct TEntry {
        std::string text;
        intptr_t object;
    };
    std::vector<TEntry> entries;
};
