#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace vantor {

// The name of the per-user lock: the window holds it for its whole run, vantorctl while it uses a
// mouse, so that two programs never interleave their exchanges with one mouse.
inline constexpr const char* kInstanceMutexName = "Corvane V2.8";

// The folder of the lock: the user's own runtime folder, so that one user's instance, or a lock
// file anybody else made, never blocks another user. The user's own configuration folder when the
// system has no usable runtime folder. The same folder whichever program asks.
QString InstanceLockFolder();

// Who holds the lock when it could not be taken.
struct LockHolder
{
    qint64 processId = 0;
    QString program; // the holder's program name, as the lock file records it
};

// The lock file in `folder` (InstanceLockFolder() when empty); a lock left by a crashed program
// is stale and taken over.
class CInstanceLock
{
public:
    enum class Result
    {
        Taken,       // this process holds the lock now
        HeldByOther, // a running program of this user holds it
        Unavailable, // no lock can be made here (no folder, no rights): nobody can hold it
    };

    explicit CInstanceLock(const QString& folder = {});
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    Result Take();
    void Release();
    bool Held() const { return held; }
    QString FilePath() const { return path; }
    // After HeldByOther: the program that holds the lock.
    LockHolder Holder() const;

private:
    QString path;
    std::unique_ptr<QLockFile> file;
    bool held = false;
};

} // namespace vantor
