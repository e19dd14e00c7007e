#pragma once
// Directory contexts, result buffers and the directory operations.

#include <string>

#include "NTypes.h"

TNWCode ClientCreateContext(TContextHandle* context);
// The copy keeps tree, flag word, name context and key 2.
TNWCode ClientDuplicateContext(TContextHandle context, TContextHandle* copy);
TNWCode ClientFreeContext(TContextHandle context);

// Keys 1 and 2 read and write a uint32_t; keys 3 and 11 NUL-terminated text (read into
// kContextTextSize bytes).
TNWCode ClientReadContextValue(TContextHandle context, uint32_t key, void* value);
TNWCode ClientSetContextValue(TContextHandle context, uint32_t key, const void* value);

// The default name context of the context's tree, into `size` bytes.
TNWCode ClientDefaultNameContext(TContextHandle context, uint32_t size, char* buffer);

TNWCode ClientAllocResultBuffer(uint32_t size, TResultBuffer* buffer);
TNWCode ClientFreeResultBuffer(TResultBuffer buffer);

// Packs the next batch of the container's subordinates into `buffer`. `iteration` is
// kNoIteration for the first batch; afterwards it holds the position to go on from, and
// kNoIteration again when no batch follows.
TNWCode ClientListSubordinates(TContextHandle context, const char* container,
                               TIterationHandle* iteration, TResultBuffer buffer);
TNWCode ClientCountObjects(TContextHandle context, TResultBuffer buffer, uint32_t* count);
// The next object of the buffer: its name (kObjectNameSize bytes, relative to the listed
// container), its attribute count and its information.
TNWCode ClientNextObject(TContextHandle context, TResultBuffer buffer, char* name,
                         uint32_t* attributeCount, TObjectInfo* info);

TNWCode ClientRemoveObject(TContextHandle context, const char* name);
// The object's entry as an LDIF record ("dn:" and every user attribute), nothing changed: what
// an undo file keeps before the removal. `object`, when given, gets a mark of the object read
// for ClientSendRemoval, or 0.
TNWCode ClientReadEntryRecord(TContextHandle context, const char* name, std::string& entry,
                              uint64_t* object = nullptr);
// Removals in flight: ClientSendRemoval sends the removal of `name` (keeping its entry, with
// `keepEntry`) without waiting for its answer. 0 when it is on
// its way; otherwise the code it met at once, nothing sent. Keeping, `entry` of the answer
// gets the entry as it was removed when the directory can tell it changed since
// ClientReadEntryRecord read it, and stays empty otherwise. Tickets are the caller's.
// `object`, a mark ClientReadEntryRecord gave for the object `name` names, lets the tree send
// it without finding it again; the name counts where the tree no longer knows the mark.
TNWCode ClientSendRemoval(TContextHandle context, const char* name, bool keepEntry, uint64_t ticket,
                          uint64_t object = 0);
// The answer of one removal sent through the context's tree, in any order: 1 with its ticket,
// code, (keeping) the entry as it was removed or empty, and what the server said about a
// failure; 0 when none came within `waitMilliseconds`; -1 when none is outstanding.
int ClientTakeRemovalAnswer(TContextHandle context, int waitMilliseconds, uint64_t& ticket,
                            TNWCode& code, std::string& entry, std::string& message);
// How many removals the context's tree may have in flight at once (1 when it has none).
uint32_t ClientRemovalWindow(TContextHandle context);
// Whether listing a container through the context's tree waits for a server.
bool ClientListingWaits(TContextHandle context);
// How many removals a deletion may keep synced in its undo file ahead of those in flight.
uint32_t ClientKeptAhead(TContextHandle context);
// Whether ClientRemoveObject would be allowed, removing nothing: 0, the code it would meet,
// or kErrCheckUnsupported. A container refused only for its objects counts as allowed.
TNWCode ClientCheckRemove(TContextHandle context, const char* name);
// Adds the entry of an LDIF record to the context's tree; one there already is
// kErrEntryExists and is left as it is.
TNWCode ClientAddEntry(TContextHandle context, const std::string& entry);
// False when the workstation file turns undo files off.
bool ClientUndoWanted();

// The logged-in user's full name on the context's tree, into kUserNameSize bytes.
TNWCode ClientCurrentUser(TContextHandle context, char* name);
