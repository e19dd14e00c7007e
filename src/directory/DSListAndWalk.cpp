// Listing one container into the browsing lists, and walking a subtree depth first.

#include <cstring>

#include "D_NW.h"
#include "D_Util.h"

namespace {

// Goes through a container's subordinates with the NDSObj iterator, either filling line sinks or
// walking depth first and calling a visitor. Both open a record, handle the object it holds, step
// on with NDSObjNext and close the record at the end. The walk recurses with a fresh record per
// level and passes flags, filter and stop flag down unchanged. The iterator's -1 counts as a
// normal end; another nonzero code ends its own level and reaches the caller.
std::string BaseClass(const TNDSObj& rec) {
    return std::string(rec.objectInfo.baseClass,
                       strnlen(rec.objectInfo.baseClass, sizeof rec.objectInfo.baseClass));
}

bool IsContainer(const TNDSObj& rec) {
    return (rec.objectInfo.flags & kObjectIsContainer) != 0;
}

}  // namespace

// The comparison is exact, case included; an empty filter and "*" each let every class through.
bool DSMatchesClass(const TNDSObj& rec, const std::string& classFilter) {
    return classFilter.empty() || classFilter == "*" || classFilter == BaseClass(rec);
}

TNWCode DSListObjects(TContextHandle ctx, const std::string& container, TLineSink* containers,
                      TLineSink* objects, const std::string& classFilter, bool showClass) {
    TCursorShape saved;
    SaveCursorHourglass(saved);
    TNDSObj rec;
    std::string label;
    TNWCode code = NDSObjOpen(ctx, container, rec);
    while (code == 0) {
        ProcessPendingMessages();
        if (containers != nullptr && IsContainer(rec)) {
            containers->Append(rec.objectName);
        }
        if (objects != nullptr && !rec.objectName.empty() &&
            (classFilter.empty() || classFilter == BaseClass(rec))) {
            if (showClass) {
                DSObjectLabel(rec, label);
            } else {
                label = rec.objectName;
            }
            // The number stored with the line is the length of the class prefix: "User: bob" has 9
            // characters and the name 3, giving 6. Without the class it is 0.
            objects->AppendObject(label,
                                  static_cast<intptr_t>(label.size() - rec.objectName.size()));
        }
        code = NDSObjNext(rec);
    }
    NDSObjClose(rec);  // holds nothing any more when the iteration ran out
    RestoreCursor(saved);
    return code == -1 ? 0 : code;
}

TNWCode DSWalkTreeReporting(TContextHandle ctx, const std::string& container, uint32_t flags,
                            const std::string& classFilter, TWalkVisitor visitor,
                            TWalkFailure failure, const bool& stopFlag, void* userData) {
    TCursorShape saved;
    SaveCursorHourglass(saved);
    TNDSObj rec;
    TNWCode first = 0;  // the first failure of a level below
    TNWCode code = NDSObjOpen(ctx, container, rec);
    if (code == 0 && rec.objectCount > 0) {
        // The flag is a reference shared by all levels, so once raised during a visit or message
        // handling it ends each level before its next object.
        while (code == 0 && !stopFlag) {
            bool matches = DSMatchesClass(rec, classFilter);
            if ((flags & kWalkVisitFirst) != 0 && matches) {
                visitor(container, rec, userData);
            }
            // Each level duplicates the caller's context, not this level's.
            if ((flags & kWalkDescend) != 0 && IsContainer(rec)) {
                // The class filter does not limit the descent: with "User", containers are still
                // entered to reach the users below them.
                TNWCode below =
                    DSWalkTreeReporting(ctx, DSResolveName(container, rec.objectName), flags,
                                        classFilter, visitor, failure, stopFlag, userData);
                first = first != 0 ? first : below;
            }
            // By now the level below has returned, and rec still holds this object because that
            // level used a record of its own.
            if ((flags & kWalkVisitFirst) == 0 && matches) {
                visitor(container, rec, userData);
            }
            ProcessPendingMessages();
            code = NDSObjNext(rec);
        }
    }
    NDSObjClose(rec);
    RestoreCursor(saved);
    code = code == -1 ? 0 : code;
    if (code != 0 && failure != nullptr) {
        failure(container, code, userData);
    }
    // A failure below happened before this level's own, which ends the loop, so it goes first.
    return first != 0 ? first : code;
}

std::string DSWalkFailureText(const std::string& containerName, TNWCode code) {
    return "Error reading an object of " + containerName + " (" + NWErrorText(code) + ")";
}

TNWCode DSWalkTree(TContextHandle ctx, const std::string& container, uint32_t flags,
                   const std::string& classFilter, TWalkVisitor visitor, const bool& stopFlag,
                   void* userData) {
    return DSWalkTreeReporting(ctx, container, flags, classFilter, visitor, nullptr, stopFlag,
                               userData);
}
