/*
 * Reads and parses LDIF records ahead of the loader and hands them over in batches. The reading
 * thread takes a batch from `free`, fills it and queues it in `full`; Next gives out its records
 * one by one and then returns the batch to `free`. The lock guards the two queues and `stopping`,
 * not the records, since a batch belongs to one side at a time. If no thread can be started, Next
 * does the filling itself.
 */
#include "TParsedLdif.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

namespace {

// Enough records for a hand-over to cost little beside them, few enough to stay in cache.
constexpr size_t kBatchRecords = 512;
// Bounds how far the reading can run ahead: at most 4 * 512 = 2048 records are held at once.
constexpr size_t kBatches = 4;

}  // namespace

TParsedLdif::TParsedLdif(int ldifFile, TLdifParsers parsers)
    : ldif(ldifFile, 0, 0), parsers(parsers) {
    ldif.UseParsers(parsers);
    for (size_t i = 0; i < kBatches; ++i) {
        batches.push_back(std::make_unique<TBatch>());
        free.push_back(batches.back().get());
    }
    // The thread takes no signal: the program's handlers expect the thread that started it.
    sigset_t every;
    sigset_t saved;
    sigfillset(&every);
    // A new thread inherits the mask of the one that makes it, so signals are blocked before the
    // start and the old mask is put back after it, even when the start fails.
    pthread_sigmask(SIG_BLOCK, &every, &saved);
    try {
        thread = std::thread(&TParsedLdif::ReadAll, this);
        threaded = true;
    } catch (const std::system_error&) {
        threaded = false;
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

TParsedLdif::~TParsedLdif() {
    if (threaded) {
        {
            // Seen in FreeBatch, so a batch being filled is finished first. The join must come
            // before the members that the thread uses are destroyed.
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
}

void TParsedLdif::Fill(TBatch& batch) {
    batch.filled = 0;
    batch.last = false;
    // A full batch does not know whether more follows: a file of exactly 512 records gives one
    // full batch and then an empty one marked last.
    while (batch.filled < kBatchRecords) {
        if (!ldif.Next(lines, problem)) {
            batch.last = true;
            return;
        }
        // Records are reused from earlier rounds, so fields not set this time keep old values;
        // `problem` and entry.dn say which ones count.
        if (batch.filled == batch.records.size()) {
            batch.records.emplace_back();
        }
        TParsedRecord& record = batch.records[batch.filled++];
        record.line = ldif.RecordLine();
        record.offset = ldif.RecordOffset();
        record.length = ldif.RecordLength();
        record.problem = problem;
        if (record.problem.empty()) {
            ReadLdifEntry(lines, firstRecord, record.entry);
            record.problem = record.entry.problem;
            if (record.problem.empty() && !record.entry.dn.empty()) {
                record.problem = LdifEntryName(record.entry, name, parsers, reading);
                if (record.problem.empty() && name.empty()) {
                    record.problem = "the DN is empty";  // as the journal says of one
                }
                // The parent's name is copied only where it changes, mostly once for a run
                // of siblings.
                record.sameParent = reading.restAsBefore && afterEntry;
                // When cn=b,ou=x follows cn=a,ou=x, parentName is left alone. The record before
                // may lie in the previous batch, so the loader has to remember the parent itself.
                if (record.problem.empty()) {
                    record.rdn = name.front();
                    if (!record.sameParent) {
                        record.parentName.assign(name.begin() + 1, name.end());
                    }
                }
            }
        }
        firstRecord = false;
        afterEntry = !record.entry.dn.empty();
        // The faulty record is already counted in `filled`, so the loader still gets it, and with
        // it the reason, before the end.
        if (!record.problem.empty()) {
            batch.last = true;
            return;
        }
    }
}

TParsedLdif::TBatch* TParsedLdif::FreeBatch() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return stopping || !free.empty(); });
    if (stopping) {
        return nullptr;
    }
    TBatch* batch = free.back();
    free.pop_back();
    return batch;
}

void TParsedLdif::ReadAll() {
    while (TBatch* batch = FreeBatch()) {
        Fill(*batch);
        // Taken before the hand-over, after which the batch is the loader's.
        bool last = batch->last;
        {
            std::lock_guard<std::mutex> guard(lock);
            full.push_back(batch);
        }
        changed.notify_all();
        if (last) {
            return;
        }
    }
}

const TParsedRecord* TParsedLdif::Next() {
    for (;;) {
        if (taking != nullptr && taken < taking->filled) {
            return &taking->records[taken++];
        }
        if (taking != nullptr && taking->last) {
            return nullptr;
        }
        if (!threaded) {
            taking = batches.front().get();
            Fill(*taking);
            taken = 0;
            continue;
        }
        std::unique_lock<std::mutex> guard(lock);
        if (taking != nullptr) {
            free.push_back(taking);
            changed.notify_all();
        }
        // Cannot wait for ever: the reading ends by queuing a batch marked last, even for an empty
        // file, and Next does not come here after that one.
        changed.wait(guard, [&] { return !full.empty(); });
        taking = full.front();
        full.pop_front();
        taken = 0;
    }
}
