// The iterator over one container's subordinates: one object at a time out of the batches
// the client packs into the iterator's own result buffer.

#include <cstring>

#include "D_NW.h"
#include "D_Util.h"
#include "NETWIN32.h"

namespace {

void ReleaseResources(TNDSObj& rec) {
    if (rec.resultBuffer != 0) {
        ClientFreeResultBuffer(rec.resultBuffer);
        rec.resultBuffer = 0;
    }
    if (rec.context != 0) {
        ClientFreeContext(rec.context);
        rec.context = 0;
    }
}

}  // namespace

TNWCode NDSObjOpen(TContextHandle ctx, const std::string& container, TNDSObj& rec) {
    rec = TNDSObj{};
    std::string name = DSAddLeadingDot(container);
    ClientDuplicateContext(ctx, &rec.context);
    DSModifyContextFlags(rec.context, "+", kFlagTypeless | kFlagCanonical);
    uint32_t key2 = 0;
    ClientSetContextValue(rec.context, kContextKey2, &key2);
    std::string nameContext = DSStripLeadingDot(name);
    ClientSetContextValue(rec.context, kContextNameContext, nameContext.c_str());
    TNWCode code = ClientAllocResultBuffer(kResultBufferSize, &rec.resultBuffer);
    if (code != 0) {
        return code;
    }
    rec.iterationHandle = kNoIteration;
    rec.containerName = name;
    code = NDSObjFetch(rec);
    if (code != 0) {
        return code;
    }
    return rec.objectCount > 0 ? NDSObjRead(rec) : 0;
}

TNWCode NDSObjFetch(TNDSObj& rec) {
    TNWCode code = ClientListSubordinates(rec.context, rec.containerName.c_str(),
                                          &rec.iterationHandle, rec.resultBuffer);
    if (code != 0) {
        return code;
    }
    uint32_t count = 0;
    code = ClientCountObjects(rec.context, rec.resultBuffer, &count);
    rec.objectCount = static_cast<int32_t>(count);
    rec.readCount = 0;
    return code;
}

TNWCode NDSObjRead(TNDSObj& rec) {
    rec.objectName.clear();
    if (rec.objectCount < 1) {
        return 0;
    }
    char name[kObjectNameSize] = {};
    TNWCode code =
        ClientNextObject(rec.context, rec.resultBuffer, name, &rec.attributeCount, &rec.objectInfo);
    if (code == 0) {
        rec.objectName.assign(name, strnlen(name, kObjectNameSize));
    }
    ++rec.readCount;
    return code;
}

TNWCode NDSObjNext(TNDSObj& rec) {
    // A batch that comes back empty while more follow is passed over: stopping on it would
    // hand the caller the previous object a second time.
    while (rec.readCount >= rec.objectCount) {
        ProcessPendingMessages();
        if (rec.iterationHandle == kNoIteration) {
            ReleaseResources(rec);
            return -1;
        }
        TNWCode code = NDSObjFetch(rec);
        if (code != 0) {
            return code;
        }
    }
    ProcessPendingMessages();
    return NDSObjRead(rec);
}

void NDSObjClose(TNDSObj& rec) {
    ReleaseResources(rec);
}
