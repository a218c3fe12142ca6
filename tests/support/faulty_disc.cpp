/*
 * Injects write failures into SQLite for tests by registering a VFS that wraps the default one and
 * becomes the new default while a FaultyDisc exists. Each call is passed on to the wrapped VFS,
 * except that writes, truncates and syncs on files whose name contains ".mdb" first go through
 * FaultyDisc::next. next counts them and makes the chosen one fail. The VFS and the active
 * FaultyDisc are held in file-level globals, so only one FaultyDisc may exist at a time.
 */
#include "tests/support/faulty_disc.h"

#include <cstring>
#include <sqlite3.h>
#include <stdexcept>

namespace mv::test {

namespace {

// The live FaultyDisc. While it is null, fault() lets every call through.
FaultyDisc *g_disc = nullptr;
// The default VFS as it was before ours was registered. Every call is forwarded to it, and the
// destructor makes it the default again.
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;

// The real file follows this header in the same allocation.
struct File {
    // Must be the first member so that the sqlite3_file pointer SQLite passes can be cast to File.
    sqlite3_file base;
    // Set at open time. Only these files feed the counter; journals and other files are never
    // failed.
    bool counted;
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};
File *F(sqlite3_file *f) { return reinterpret_cast<File *>(f); }

// Returns the error to report instead of doing the operation, or SQLITE_OK to let the caller
// forward it.
int fault(sqlite3_file *f, int code) { return F(f)->counted && g_disc ? g_disc->next(code) : SQLITE_OK; }

int xClose(sqlite3_file *f)
{
    sqlite3_file *r = F(f)->real();
    // A file whose open failed may have no methods on its inner file, so close is only forwarded
    // when there are some.
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 o) { return F(f)->real()->pMethods->xRead(F(f)->real(), p, n, o); }
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 o)
{
    if (const int rc = fault(f, SQLITE_IOERR_WRITE))
        return rc;
    return F(f)->real()->pMethods->xWrite(F(f)->real(), p, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    if (const int rc = fault(f, SQLITE_IOERR_TRUNCATE))
        return rc;
    return F(f)->real()->pMethods->xTruncate(F(f)->real(), size);
}
int xSync(sqlite3_file *f, int flags)
{
    if (const int rc = fault(f, SQLITE_IOERR_FSYNC))
        return rc;
    return F(f)->real()->pMethods->xSync(F(f)->real(), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *s) { return F(f)->real()->pMethods->xFileSize(F(f)->real(), s); }
int xLock(sqlite3_file *f, int l) { return F(f)->real()->pMethods->xLock(F(f)->real(), l); }
int xUnlock(sqlite3_file *f, int l) { return F(f)->real()->pMethods->xUnlock(F(f)->real(), l); }
int xCheckReservedLock(sqlite3_file *f, int *o) { return F(f)->real()->pMethods->xCheckReservedLock(F(f)->real(), o); }
int xFileControl(sqlite3_file *f, int op, void *a) { return F(f)->real()->pMethods->xFileControl(F(f)->real(), op, a); }
int xSectorSize(sqlite3_file *f) { return F(f)->real()->pMethods->xSectorSize(F(f)->real()); }
int xDeviceCharacteristics(sqlite3_file *f) { return F(f)->real()->pMethods->xDeviceCharacteristics(F(f)->real()); }
int xShmMap(sqlite3_file *f, int a, int b, int c, void volatile **p) { return F(f)->real()->pMethods->xShmMap(F(f)->real(), a, b, c, p); }
int xShmLock(sqlite3_file *f, int a, int b, int c) { return F(f)->real()->pMethods->xShmLock(F(f)->real(), a, b, c); }
void xShmBarrier(sqlite3_file *f) { F(f)->real()->pMethods->xShmBarrier(F(f)->real()); }
int xShmUnmap(sqlite3_file *f, int d) { return F(f)->real()->pMethods->xShmUnmap(F(f)->real(), d); }
// Memory-mapped pages would be written behind the counter's back.
int xFetch(sqlite3_file *, sqlite3_int64, int, void **p)
{
    *p = nullptr;
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file *, sqlite3_int64, void *) { return SQLITE_OK; }

const sqlite3_io_methods g_methods = {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                                      xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                                      xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    File *file = F(f);
    // Cleared before opening so that a failed open leaves SQLite no xClose to call. An inner file
    // that set its methods despite failing is closed right here instead.
    file->base.pMethods = nullptr;
    const char *n = name;
    // For example "catalog.mdb" and "catalog.mdb-journal" are both counted, because the test only
    // looks for the substring.
    file->counted = n && std::strstr(n, ".mdb") != nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    if (rc == SQLITE_OK)
        file->base.pMethods = &g_methods;
    else if (file->real()->pMethods)
        file->real()->pMethods->xClose(file->real());
    return rc;
}
int xDelete(sqlite3_vfs *, const char *n, int s) { return g_real->xDelete(g_real, n, s); }
int xAccess(sqlite3_vfs *, const char *n, int f, int *o) { return g_real->xAccess(g_real, n, f, o); }
int xFullPathname(sqlite3_vfs *, const char *n, int s, char *o) { return g_real->xFullPathname(g_real, n, s, o); }
void *xDlOpen(sqlite3_vfs *, const char *n) { return g_real->xDlOpen(g_real, n); }
void xDlError(sqlite3_vfs *, int n, char *m) { g_real->xDlError(g_real, n, m); }
void (*xDlSym(sqlite3_vfs *, void *h, const char *s))(void) { return g_real->xDlSym(g_real, h, s); }
void xDlClose(sqlite3_vfs *, void *h) { g_real->xDlClose(g_real, h); }
int xRandomness(sqlite3_vfs *, int n, char *o) { return g_real->xRandomness(g_real, n, o); }
int xSleep(sqlite3_vfs *, int us) { return g_real->xSleep(g_real, us); }
int xCurrentTime(sqlite3_vfs *, double *t) { return g_real->xCurrentTime(g_real, t); }
int xGetLastError(sqlite3_vfs *, int n, char *m) { return g_real->xGetLastError(g_real, n, m); }
int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *t) { return g_real->xCurrentTimeInt64(g_real, t); }

} // namespace

FaultyDisc::FaultyDisc()
{
    if (g_disc)
        throw std::logic_error("one FaultyDisc at a time");
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = sqlite3_vfs{};
    // Version 2 takes members up to xCurrentTimeInt64; the later system-call hooks stay zero from
    // the reset above.
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes per open file, so the inner file fits right behind the File
    // header.
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "marvisto-faulty-disc";
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    g_disc = this;
    // Registered as the default, so connections that name no VFS use it from here on.
    sqlite3_vfs_register(&g_vfs, 1);
}

FaultyDisc::~FaultyDisc()
{
    sqlite3_vfs_unregister(&g_vfs);
    // Makes the wrapped VFS the default again for later connections.
    sqlite3_vfs_register(g_real, 1);
    g_disc = nullptr;
}

// Restarts counting from zero. An n of 0 or less turns faults off.
void FaultyDisc::failAt(long n, Fault fault)
{
    fault_ = fault;
    fired_ = false;
    count_ = 0;
    failAt_ = n;
}

int FaultyDisc::next(int ioErrorCode)
{
    // Example with failAt(3, Fault::IoError): calls 1 and 2 pass, call 3 fails and calls 4 and
    // after pass. With Fault::Full, call 3 and every later call fail.
    const long k = ++count_;
    const long at = failAt_;
    if (at <= 0 || k < at || (k > at && fault_ == Fault::IoError))
        return SQLITE_OK;
    fired_ = true;
    // An I/O error takes the code of the operation that called, such as SQLITE_IOERR_FSYNC for a
    // sync.
    return fault_ == Fault::Full ? SQLITE_FULL : ioErrorCode;
}

} // namespace mv::test
