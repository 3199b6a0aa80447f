#pragma once

#include <QString>
#include <libpq-fe.h>

// The PostgreSQL client library, loaded at the first use of a server rather than when the program
// starts: it brings TLS, LDAP and Kerberos libraries with it that a desk on the local files never
// needs, and loading them cost a third of the start-up.
namespace LibPq {

#define QW_LIBPQ_FUNCTIONS(X)                                                                                \
    X(PQclear)                                                                                               \
    X(PQcmdTuples)                                                                                           \
    X(PQconnectdbParams)                                                                                     \
    X(PQconnectionNeedsPassword)                                                                             \
    X(PQconsumeInput)                                                                                        \
    X(PQdb)                                                                                                  \
    X(PQconninfoFree)                                                                                        \
    X(PQconninfoParse)                                                                                       \
    X(PQerrorMessage)                                                                                        \
    X(PQexec)                                                                                                \
    X(PQexecParams)                                                                                          \
    X(PQfinish)                                                                                              \
    X(PQfname)                                                                                               \
    X(PQfreemem)                                                                                             \
    X(PQftype)                                                                                               \
    X(PQgetisnull)                                                                                           \
    X(PQgetlength)                                                                                           \
    X(PQgetResult)                                                                                           \
    X(PQgetvalue)                                                                                            \
    X(PQhost)                                                                                                \
    X(PQisBusy)                                                                                              \
    X(PQnfields)                                                                                             \
    X(PQntuples)                                                                                             \
    X(PQresultErrorField)                                                                                    \
    X(PQresultErrorMessage)                                                                                  \
    X(PQresultStatus)                                                                                        \
    X(PQsendQueryParams)                                                                                     \
    X(PQsocket)                                                                                              \
    X(PQstatus)                                                                                              \
    X(PQtransactionStatus)                                                                                   \
    X(PQunescapeBytea)

struct Functions {
#define QW_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
    QW_LIBPQ_FUNCTIONS(QW_LIBPQ_POINTER)
#undef QW_LIBPQ_POINTER
};

// Loads the library once; false when it cannot be loaded or lacks a function (error says why).
bool load(QString* error);

// The library's functions. Only after load() succeeded: every way to a server goes through it first.
const Functions& pq();

} // namespace LibPq
