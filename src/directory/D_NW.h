#pragma once
// The directory layer: client start-up and trees, error texts, contexts and names, the
// object iterator, listing and the tree walk. Results are client codes, never exceptions.

#include <cstdint>
#include <string>
#include <vector>

#include "NTypes.h"
#include "TStringList.h"

// Client start-up, trees and error texts.
constexpr TConnHandle kNoConnection = 0xFFFF;
extern TConnHandle NWConnHandle;  // kNoConnection until a connection is opened

// Starts the client and opens a connection; on failure shows a box whose details are the
// start-up reason, when there is one.
TNWCode InitNetWare();
// The same without a box. What the client reports while it starts waits until the outcome
// is known: the line that kept it from starting becomes NWStartFailureReason(), the others
// go on to the client's report sink.
TNWCode NWInitClient();
// The client's own reason (file, line, what is wrong) for the last failed start, or empty.
const std::string& NWStartFailureReason();
TNWCode NWConnRefInfoString(TConnRef ref, uint32_t kind, std::string& text);
TNWCode NWTreeNameOfConnRef(TConnRef ref, std::string& name);
std::string NWTrimTreeName(const std::string& name);
void NWGetPrimaryTree(std::string& name);
void NWEnumTrees(TStrings& list);
std::string NWErrorText(TNWCode code);
// NWErrorText with the error-text library looked for in programFolder first (used only when
// it is an absolute path), then on the system library path; never in the current folder.
std::string NWErrorTextFrom(TNWCode code, const std::string& programFolder);
std::string NWProgramFolder();  // the folder of the running program, empty if unknown
// The absolute folders of the loader's search list for this program, in its order.
std::vector<std::string> NWLibrarySearchFolders();
void NWReportError(TNWCode code, const std::string& what, const std::string& details = "");

// Contexts and names.
void DSGetContextString(TContextHandle ctx, uint32_t key, std::string& text);
void DSGetTreeName(TContextHandle ctx, std::string& name);
void DSGetNameContext(TContextHandle ctx, std::string& name);
void DSModifyContextFlags(TContextHandle ctx, const std::string& op, uint32_t bits);
TNWCode DSSetTreeAndContext(TContextHandle ctx, const std::string& tree,
                            const std::string& nameContext);
TNWCode DSChangeCurrentTree(TContextHandle ctx, const std::string& tree);
TNWCode DSChangeContext(TContextHandle ctx, const std::string& name);
TNWCode DSSetRootContext(TContextHandle ctx);
bool DSIsRootOrPublic(const std::string& name);
std::string DSAddLeadingDot(const std::string& name);
// The same, taking the name over when it needs no dot: a deletion dots every name it sends.
std::string DSAddLeadingDot(std::string&& name);
std::string DSStripLeadingDot(const std::string& name);
// The entry a listing of containers shows first for going up; DSResolveName takes it too.
constexpr const char* kParentEntry = "[ .. ]";
std::string DSResolveName(const std::string& current, const std::string& entry);
// The same into `name`, whose room is reused.
void DSResolveName(const std::string& current, const std::string& entry, std::string& name);
void DSWhoAmI(TContextHandle ctx, std::string& name);
TNWCode DSRemoveObject(TContextHandle ctx, const std::string& name);
// The object's entry as an LDIF record, nothing changed: what an undo file keeps before the
// removal. `object`, when given, gets the tree's mark of the object read, for its removal.
TNWCode DSReadEntryRecord(TContextHandle ctx, const std::string& name, std::string& entry,
                          uint64_t* object = nullptr);
// Whether DSRemoveObject would be allowed, removing nothing: 0, the code it would meet, or
// kErrCheckUnsupported when the directory cannot tell.
TNWCode DSCheckRemove(TContextHandle ctx, const std::string& name);
// Adds the entry of an LDIF record (as DSReadEntryRecord hands it out) to the context's
// tree; kErrEntryExists for one there already, which is left as it is.
TNWCode DSAddEntry(TContextHandle ctx, const std::string& entry);

// The object iterator over one container's subordinates.
struct TNDSObj {
    TIterationHandle iterationHandle = kNoIteration;
    std::string objectName;     // relative to the container; empty after a failed read
    std::string containerName;  // the container's full name with a leading dot
    uint32_t attributeCount = 0;
    int32_t objectCount = 0;
    int32_t readCount = 0;
    TObjectInfo objectInfo{};
    TContextHandle context = 0;
    TResultBuffer resultBuffer = 0;
};

TNWCode NDSObjOpen(TContextHandle ctx, const std::string& container, TNDSObj& rec);
TNWCode NDSObjFetch(TNDSObj& rec);
TNWCode NDSObjRead(TNDSObj& rec);
TNWCode NDSObjNext(TNDSObj& rec);  // 0: a further object; -1: over, resources released
void NDSObjClose(TNDSObj& rec);

// Listing and walking.
constexpr uint32_t kWalkDescend = 0x01;
constexpr uint32_t kWalkVisitFirst = 0x02;

using TWalkVisitor = void (*)(const std::string& containerName, TNDSObj& rec, void* userData);

// Where a level of a walk ended on a failed client call (its container could not be listed,
// or an object of it could not be read): that level's container and the code.
using TWalkFailure = void (*)(const std::string& containerName, TNWCode code, void* userData);
// How a log tells of such a level: "Error reading an object of CONTAINER (text)".
std::string DSWalkFailureText(const std::string& containerName, TNWCode code);

// The listing and the walk return the first code a level ended on, or 0 when every level ran
// to its end (or was stopped): an object that cannot be read ends its level, and the caller
// learns that the lists or visits are not complete.
bool DSMatchesClass(const TNDSObj& rec, const std::string& classFilter);
TNWCode DSListObjects(TContextHandle ctx, const std::string& container, TLineSink* containers,
                      TLineSink* objects, const std::string& classFilter, bool showClass);
TNWCode DSWalkTree(TContextHandle ctx, const std::string& container, uint32_t flags,
                   const std::string& classFilter, TWalkVisitor visitor, const bool& stopFlag,
                   void* userData);
// DSWalkTree that also tells `failure` each level that ended on a failed call, in walk order.
TNWCode DSWalkTreeReporting(TContextHandle ctx, const std::string& container, uint32_t flags,
                            const std::string& classFilter, TWalkVisitor visitor,
                            TWalkFailure failure, const bool& stopFlag, void* userData);

class TUndoFile;  // a deletion's undo file: undo/DSUndo.h

// Deleting a container with everything below it: the leaf objects, then the containers
// deepest first, then the container itself, each removal with its log line.
constexpr uint32_t kDeleteDryRun = 0x01;  // plan only: nothing is removed
constexpr uint32_t kDeleteCheck = 0x02;   // with kDeleteDryRun: the directory checks each removal

enum class TDeleteStep : uint8_t { Leaf, Container, Top };

// One removal of a deletion, or its plan, as the log shows it.
struct TDeleteLine {
    TDeleteStep step;
    TNWCode code;              // 0 when the object was removed, or would be
    const std::string& label;  // "Class: name", or the container's own full name
    const std::string&
        text;  // "Deleted …", "Error deleting … (…)", "Would delete …", "Would fail … (…)"
    const std::string& serverMessage;  // what a server said about the failure; may be empty
};

struct TDeleteHooks {
    // Before each removal, with the object's label as in its line; false stops the deletion
    // there. May be null.
    bool (*before)(TDeleteStep step, const std::string& label, void* userData) = nullptr;
    // Each removal's line; false stops the deletion after it.
    bool (*line)(const TDeleteLine& line, void* userData) = nullptr;
    TWalkFailure failure = nullptr;  // a level of a walk that ended on a failed call; may be null
};

// The label of an object in the deletion's log and the listing: "Class: name".
void DSObjectLabel(const TNDSObj& rec, std::string& label);

// Runs the three steps. Removals are in flight up to the tree's window (ClientRemovalWindow):
// a container's removal is sent only once every removal inside it has been answered, the
// container itself once all have, and each line comes when its answer has, in the order the
// removals were sent (walk failures in their place among them); `before` is called as each
// is taken up. With `undo`, each entry goes into it, synced, before its removal is sent; one
// the directory holds but cannot hand out as a record (kErrStoreFailure), or that the file
// cannot take, stops the deletion before that removal, with no line for it (its Problem()
// says why). Any other code of the read is the object's error line, as its removal's would
// be. A raised stopFlag (or a hook's false, which raises it) sends nothing more: the walks
// end, every removal in flight gets its line, entries kept but not yet sent are left in
// place without one, and the container itself is never removed. True when the container
// itself was removed (or would be, in a dry run).
bool DSDeleteSubtree(TContextHandle ctx, const std::string& container, uint32_t flags,
                     const TDeleteHooks& hooks, TUndoFile* undo, bool& stopFlag, void* userData);
