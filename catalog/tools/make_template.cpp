// Build step: turns a schema kept as SQL text into a template database file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <string>

int main(int argc, char **argv)
{
    const long pageSize = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 4096;
    if (argc < 3 || argc > 4 || pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        std::fprintf(stderr, "usage: %s OUT.mdd SCHEMA.sql [PAGE_SIZE]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[2]);
    std::stringstream sql;
    sql << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    std::remove(argv[1]);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", argv[1], sqlite3_errmsg(db));
        return 1;
    }
    char *err = nullptr;
    const std::string script = "PRAGMA page_size=" + std::to_string(pageSize) + "; BEGIN;" + sql.str() + "; COMMIT;";
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", argv[2], err ? err : "error");
        sqlite3_close(db);
        std::remove(argv[1]);
        return 1;
    }
    sqlite3_close(db);
    return 0;
}
