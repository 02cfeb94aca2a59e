#pragma once
// RowTable: the rows of one result list, Qt-free. Each row has a fixed number of cells holding
// bytes as the conversion gave them (a path's file-system bytes, a name's bytes from the
// torrent, a link), and may keep what its file gave beside the cells (LinkDetails). A table with
// a link column also answers the counts of the summary line and which rows repeat an earlier
// row's link.
//
// A row keeps numbers of a TextStore, which two tables may share (the two lists show the same
// paths): 12 bytes for three cells, 24 for the details, 4 for the link index, whatever the
// texts. A row is added, a cell or a row's details set, and the whole table emptied; nothing
// else changes it.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/rows/text_store.h"

// What a row of the lower list keeps beside its cells. The texts are UTF-8 views: into the
// caller's strings when given, into the table's store when read (valid while the table holds
// the row).
struct LinkDetails {
    std::string_view fullLink;
    std::string_view problem;  // why the file did not load cleanly, one sentence; empty otherwise
    int64_t size = 0;          // bytes of content; 0 when unknown
    bool failed = false;       // counts as failed: did not load, no info dictionary, cut short
    bool isPrivate = false;    // a private torrent: its own trackers only
    // A member of an archive: the bytes of the archive's path at the start of the row's path
    // ("ARCHIVE!/MEMBER"), which is no path of the file system; 0 for a file.
    uint32_t archivePathSize = 0;
};

// The counts of the summary line.
struct Tally {
    int rows = 0;
    int failed = 0;      // failed rows (LinkDetails::failed)
    int duplicates = 0;  // loaded rows whose link an earlier loaded row has
    int Succeeded() const { return rows - failed; }
};

class RowTable final {
public:
    static constexpr int kNoColumn = -1;

    // `linkColumn`: the column that holds each row's link, for Count and FirstWithSameLink.
    // `pathColumn`: the column of paths, which are not interned (each row has its own) but
    // shared with the row just set in another table of the same store.
    explicit RowTable(int columns, int linkColumn = kNoColumn, int pathColumn = kNoColumn);
    ~RowTable();
    RowTable(const RowTable&) = delete;
    RowTable& operator=(const RowTable&) = delete;
    RowTable(RowTable&&) = default;  // the moved-from table has no store and no rows
    RowTable& operator=(RowTable&&) = delete;

    // Keeps texts in `other`'s store from now on; only while this table is empty.
    void ShareTextsWith(const RowTable& other);

    int ColumnCount() const { return columns_; }
    int LinkColumn() const { return linkColumn_; }
    int PathColumn() const { return pathColumn_; }
    int RowCount() const { return rows_; }
    // Texts kept in the store, the empty one included: what the rows cost beyond their numbers.
    size_t TextCount() const { return store_->Count(); }
    // Adds a row with empty cells and no details after the last one: its index, or -1 when no
    // row can be added.
    int AppendRow();
    bool HasCell(int row, int column) const;
    // Nothing happens for a cell that does not exist.
    void SetCell(int row, int column, std::string_view bytes);
    // Empty for a cell that does not exist.
    std::string_view Cell(int row, int column) const;
    // The number of a cell's text in Texts(), for a search over the store; only for a cell that
    // exists.
    TextId CellText(int row, int column) const { return cells_[size_t(row) * size_t(columns_) + size_t(column)]; }
    const TextStore& Texts() const { return *store_; }
    // Nothing happens for a row that does not exist.
    void SetDetails(int row, const LinkDetails& details);
    // Empty details (a loaded row without full link or problem) for a row that has none or does
    // not exist.
    LinkDetails Details(int row) const;
    void Clear();

    // Over every row so far. Without a link column no row repeats another.
    Tally Count() const;
    // For a loaded row: the first loaded row before it with the same link, -1 when none. -1 for
    // a failed row and a row that does not exist.
    int FirstWithSameLink(int row) const;

private:
    struct Details_ {
        TextId fullLink = 0;
        TextId problem = 0;
        int64_t size = 0;
        bool failed = false;
        bool isPrivate = false;
        uint32_t archivePathSize = 0;
    };

    // Brings the link index up to the last row.
    void Index() const;
    // A row's link or state changed: an index that already covers it is built again.
    void Changed(int row);

    int columns_;
    int linkColumn_;
    int pathColumn_;
    int rows_ = 0;
    std::shared_ptr<TextStore> store_ = std::make_shared<TextStore>();
    std::vector<TextId> cells_;      // row after row, columns_ cells each
    std::vector<Details_> details_;  // up to the last row that has any

    // The link index, built when asked, over the first indexed_ rows.
    mutable int indexed_ = 0;
    mutable Tally tally_;
    mutable std::unordered_map<TextId, int> firstRowOfLink_;
    mutable std::vector<int> firstWithSameLink_;  // per indexed row
};
