// The three functions of the ODBC driver manager (ODBC32.dll) that PXMetaData imports by ordinal.
#pragma once

#include <cstdint>

extern "C" {

using SQLRETURN = int16_t;
using SQLHENV = void*;

inline constexpr SQLRETURN SQL_SUCCESS = 0;
inline constexpr SQLRETURN SQL_SUCCESS_WITH_INFO = 1;
inline constexpr uint16_t SQL_FETCH_NEXT = 1;
inline constexpr uint16_t SQL_FETCH_FIRST = 2;

// Ordinal 2.
__declspec(dllimport) SQLRETURN __attribute__((stdcall)) SQLAllocEnv(SQLHENV* environment);
// Ordinal 15.
__declspec(dllimport) SQLRETURN __attribute__((stdcall)) SQLFreeEnv(SQLHENV environment);
// Ordinal 57.
__declspec(dllimport) SQLRETURN __attribute__((stdcall))
SQLDataSources(SQLHENV environment, uint16_t direction, uint8_t* name, int16_t nameCapacity,
               int16_t* nameLength, uint8_t* description, int16_t descriptionCapacity,
               int16_t* descriptionLength);
}
