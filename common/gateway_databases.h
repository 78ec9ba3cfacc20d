// The gateway's databases in InstallDir\GATES: GROUP.DB and PRIV.DB, files of
// GroupRecord records, and PRIV.INT and PRIV.QEL, files of 256-byte records.
#pragma once

#include <cstdint>

#include "common/group_record.h"

// Record 0 of a new GROUP.DB: the group " Default Group".
GroupRecord NewGroupRecord(std::uint32_t created);
// Record 0 of a new PRIV.DB.
GroupRecord NewMailboxRecord(std::uint32_t created);

// Creates the databases that are missing, each with its first record dated
// now: GROUP.DB; PRIV.DB together with PRIV.INT and PRIV.QEL (these two are
// written afresh whenever PRIV.DB was missing, before it). Each appears whole
// or not at all. Existing databases stay as they are. GATES\FILES is created
// as needed, with a box when it cannot be. A failure to create or write a
// file raises the run-time error; what was written before stays.
void CreateGatewayDatabases();
