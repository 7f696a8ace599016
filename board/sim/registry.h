// Memory the host registers with a unit (buffer headers, descriptors), keyed
// by the record's address. A registered record can be queued, handed back
// done, and unregistered once it is no longer queued. Each unit has its own
// entry type (deriving from registered_memory) and its own words for refusals.
// Used with the board's lock held.
#pragma once

#include "board/records.h"
#include "board/sim/outcome.h"

#include <cstddef>
#include <map>
#include <string>

namespace kdxsim {

struct registered_memory {
    uint8_t* data = nullptr;
    uint32_t size = 0;   // bytes at data when registered
    bool queued = false;
    bool done = false;   // handed back: the update calls show kdx_buffer_done

    // The unit is done with the memory: it goes back to the host.
    void hand_back()
    {
        queued = false;
        done = true;
    }
};

// How a unit names things in its refusals.
struct registry_words {
    const char* record;        // "header": "no header", "the header is not registered"
    const char* registered;    // "registered" or "prepared"
    const char* memory;        // what a record must name: "the header names no memory"
    const char* queued;        // what is "already queued": "the buffer"
    const char* still_queued;  // why a queued record cannot be unregistered
};

// The encoder's video and audio descriptors.
inline constexpr registry_words descriptor_words{"descriptor", "registered", "buffer", "the buffer",
                                                 "the buffer is still queued"};

inline registered_memory memory_of(const VideoBufferHeader& header) { return {header.pData, header.dwSize}; }
inline registered_memory memory_of(const AudioBufferHeader& header) { return {header.pData, header.dwBufferLength}; }
inline registered_memory memory_of(const capture_video_desc& desc) { return {desc.pData, desc.dwCapacity}; }
inline registered_memory memory_of(const capture_audio_desc& desc) { return {desc.pData, desc.dwCapacity}; }

struct no_problem {
    template <class Entry>
    std::string operator()(const Entry&) const { return {}; }
};

struct nothing_more {
    template <class Entry>
    void operator()(const Entry&) const {}
};

template <class Record, class Entry>
class registry {
public:
    explicit registry(registry_words words) : words_(words) {}

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    Entry& at(Record* record) { return entries_.at(record); }

    // Registers the memory record names; entry brings the unit's own fields.
    outcome add(Record* record, Entry entry = {})
    {
        if (!record)
            return refused(std::string("no ") + words_.record);
        registered_memory memory = memory_of(*record);
        if (!memory.data || memory.size == 0)
            return refused(the_record() + " names no " + words_.memory);
        if (entries_.count(record))
            return refused(the_record() + " is already " + words_.registered);
        static_cast<registered_memory&>(entry) = memory;
        entries_.emplace(record, entry);
        return taken();
    }

    // Forgets record, unless check says why not or it is queued.
    template <class Check = no_problem>
    outcome remove(Record* record, Check check = {})
    {
        auto found = entries_.find(record);
        if (found == entries_.end())
            return refused(not_registered());
        if (std::string problem = check(found->second); !problem.empty())
            return refused(problem);
        if (found->second.queued)
            return refused(words_.still_queued);
        entries_.erase(found);
        return taken();
    }

    // Marks record queued and not done, unless it is queued already or fits
    // says why its entry cannot be.
    template <class Fits = no_problem>
    outcome queue(Record* record, Fits fits = {})
    {
        auto found = entries_.find(record);
        if (found == entries_.end())
            return refused(not_registered());
        Entry& entry = found->second;
        if (entry.queued)
            return refused(std::string(words_.queued) + " is already queued");
        if (std::string problem = fits(entry); !problem.empty())
            return refused(problem);
        entry.queued = true;
        entry.done = false;
        return taken();
    }

    // Shows in record whether the unit is done with it; report copies what
    // else the unit tells.
    template <class Report = nothing_more>
    outcome update(Record* record, Report report = {})
    {
        auto found = entries_.find(record);
        if (found == entries_.end())
            return refused(not_registered());
        record->dwFlags = (record->dwFlags & ~kdx_buffer_done) | (found->second.done ? kdx_buffer_done : 0);
        report(found->second);
        return taken();
    }

private:
    std::string the_record() const { return std::string("the ") + words_.record; }
    std::string not_registered() const { return the_record() + " is not " + words_.registered; }

    registry_words words_;
    std::map<Record*, Entry> entries_;
};

} // namespace kdxsim
