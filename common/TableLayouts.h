#pragma once

#include "dbf/DbfTable.h"

#include <string>
#include <vector>

namespace kelvane {

// One table that the installation delivers: its file under Database/, its columns, and the rows it ships with.
struct TableLayout {
    struct Value {
        std::string column;
        std::string text; // logicals "T"/"F", numbers in decimal
    };
    std::string file;
    std::vector<dbf::FieldSpec> fields;
    std::vector<std::vector<Value>> rows;
};

// The tables of the start-up list plus AppSettings, in start-up order (AppSettings last).
const std::vector<TableLayout>& deliveredTables();
const TableLayout* findDeliveredTable(const std::string& file);

// Column widths shared by several tables.
namespace widths {
constexpr int DateTime = 20; // day count with 10 decimals: "2958465.0000000000" and a sign
constexpr int DateTimeDecimals = 10;
constexpr int RecNo = 10;
constexpr int Path = 254; // the widest FoxPro 2.x character column
constexpr int Title = 128;
constexpr int UserId = 50;
constexpr int PasswordHash = 128; // an Argon2id hash string, never a password
} // namespace widths

} // namespace kelvane
