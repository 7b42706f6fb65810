// Handlers of the reading library for the parts of a workbook that the engine does not keep:
// names, tables and their filters, filters of sheets, conditional formats, data tables, views of
// sheets and the caches of pivot tables. The library dereferences a handler it asks for without
// checking it, so every one it can ask for exists; each takes what it is given and keeps nothing.
#pragma once

#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/spreadsheet/import_interface_pivot.hpp>
#include <orcus/spreadsheet/import_interface_view.hpp>

namespace xls::passover {

namespace ss = orcus::spreadsheet;

// Names reach this from two sides: Factory holds one for the workbook and each SheetImport holds
// its own. Neither has any state, so names of both scopes end here alike, in whatever order the
// calls come.
class NamedExpression final : public ss::iface::import_named_expression {
public:
    // The position may be no cell at all: for names, References answers sheet, row and column -1
    // when it can't read the text, where it would throw for other references. Code that starts to
    // use it must test for negatives before indexing with it.
    void set_base_position(const ss::src_address_t&) override {}
    void set_named_expression(std::string_view, std::string_view) override {}
    void set_named_range(std::string_view, std::string_view) override {}
    void commit() override {}
};

class DataTable final : public ss::iface::import_data_table {
public:
    void set_type(ss::data_table_type_t) override {}
    void set_range(const ss::range_t&) override {}
    void set_first_reference(std::string_view, bool) override {}
    void set_second_reference(std::string_view, bool) override {}
    void commit() override {}
};

// Handed out in two ways: by SheetImport for a filter of the sheet itself, and by Table for the
// filter of a table.
class AutoFilter final : public ss::iface::import_auto_filter {
public:
    void set_range(const ss::range_t&) override {}
    void set_column(ss::col_t) override {}
    void append_column_match_value(std::string_view) override {}
    void commit_column() override {}
    void commit() override {}
};

class ConditionalFormat final : public ss::iface::import_conditional_format {
public:
    void set_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_formula(std::string_view) override {}
    void set_condition_type(ss::condition_type_t) override {}
    void set_date(ss::condition_date_t) override {}
    void commit_condition() override {}
    void set_icon_name(std::string_view) override {}
    void set_databar_gradient(bool) override {}
    void set_databar_axis(ss::databar_axis_t) override {}
    void set_databar_color_positive(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_databar_color_negative(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_min_databar_length(double) override {}
    void set_max_databar_length(double) override {}
    void set_show_value(bool) override {}
    void set_iconset_reverse(bool) override {}
    // An index kept from here would lead nowhere: Styles::commit_dxf drops what it was given and
    // returns 0 for each format.
    void set_xf_id(size_t) override {}
    void set_operator(ss::condition_operator_t) override {}
    void set_type(ss::conditional_format_t) override {}
    void commit_entry() override {}
    void set_range(std::string_view) override {}
    void set_range(ss::row_t, ss::col_t, ss::row_t, ss::col_t) override {}
    void commit_format() override {}
};

// That no table is kept bears on formulas: Formula::set_formula turns away a text with a bracket
// outside quotes, such as "Vendas[Preço]", and the cell keeps only its stored result. Keeping
// tables here would mean changing that test as well.
class Table final : public ss::iface::import_table {
public:
    ss::iface::import_auto_filter* get_auto_filter() override { return &m_filter; }
    void set_identifier(size_t) override {}
    void set_range(std::string_view) override {}
    void set_totals_row_count(size_t) override {}
    void set_name(std::string_view) override {}
    void set_display_name(std::string_view) override {}
    void set_column_count(size_t) override {}
    void set_column_identifier(size_t) override {}
    void set_column_name(std::string_view) override {}
    void set_column_totals_row_label(std::string_view) override {}
    void set_column_totals_row_function(ss::totals_row_function_t) override {}
    void commit_column() override {}
    void set_style_name(std::string_view) override {}
    void set_style_show_first_column(bool) override {}
    void set_style_show_last_column(bool) override {}
    void set_style_show_row_stripes(bool) override {}
    void set_style_show_column_stripes(bool) override {}
    void commit() override {}

private:
    // Held by value, so the pointer from get_auto_filter stays good as long as the table handler
    // does, and the caller must not delete it.
    AutoFilter m_filter;
};

class SheetView final : public ss::iface::import_sheet_view {
public:
    void set_sheet_active() override {}
    void set_split_pane(double, double, const ss::address_t&, ss::sheet_pane_t) override {}
    void set_frozen_pane(ss::col_t, ss::row_t, const ss::address_t&, ss::sheet_pane_t) override {}
    // A selection of several pieces has been cut down before it comes here: References reads "B2
    // C3:D4" as B2 alone, which is row 1, column 1 counted from 0.
    void set_selected_range(ss::sheet_pane_t, ss::range_t) override {}
};

class PivotFieldGroup final : public ss::iface::import_pivot_cache_field_group {
public:
    void link_base_to_group_items(size_t) override {}
    void set_field_item_string(std::string_view) override {}
    void set_field_item_numeric(double) override {}
    void commit_field_item() override {}
    void set_range_grouping_type(ss::pivot_cache_group_by_t) override {}
    void set_range_auto_start(bool) override {}
    void set_range_auto_end(bool) override {}
    void set_range_start_number(double) override {}
    void set_range_end_number(double) override {}
    void set_range_start_date(const orcus::date_time_t&) override {}
    void set_range_end_date(const orcus::date_time_t&) override {}
    void set_range_interval(double) override {}
    void commit() override {}
};

// Factory answers every cache id with the same object, so the definitions of several caches run
// through it one after another. That holds only while it has no state of its own; keeping anything
// would take one object per id.
class PivotCacheDefinition final : public ss::iface::import_pivot_cache_definition {
public:
    void set_worksheet_source(std::string_view, std::string_view) override {}
    void set_worksheet_source(std::string_view) override {}
    // The count comes from the file, and nothing is reserved for it, so a huge one costs no
    // memory.
    void set_field_count(size_t) override {}
    void set_field_name(std::string_view) override {}
    void set_field_min_value(double) override {}
    void set_field_max_value(double) override {}
    void set_field_min_date(const orcus::date_time_t&) override {}
    void set_field_max_date(const orcus::date_time_t&) override {}
    // Each field index gets the same group. A group that remembered anything would mix the fields,
    // and would need one object per field at an address that does not move, since the caller holds
    // a bare pointer.
    ss::iface::import_pivot_cache_field_group* create_field_group(size_t) override { return &m_group; }
    void commit_field() override {}
    void set_field_item_string(std::string_view) override {}
    void set_field_item_numeric(double) override {}
    void set_field_item_date_time(const orcus::date_time_t&) override {}
    void set_field_item_error(ss::error_value_t) override {}
    void commit_field_item() override {}
    void commit() override {}

private:
    // Lives inside the definition, which lives inside Factory; readOrcus creates the factory
    // before the library's filter, so the group outlasts the reading.
    PivotFieldGroup m_group;
};

// One object serves the records of every cache id, as with the definitions.
class PivotCacheRecords final : public ss::iface::import_pivot_cache_records {
public:
    void set_record_count(size_t) override {}
    void append_record_value_numeric(double) override {}
    void append_record_value_character(std::string_view) override {}
    // The index points into the items of a field, which PivotCacheDefinition has already let go,
    // so it could not be turned back into a value here.
    void append_record_value_shared_item(size_t) override {}
    void commit_record() override {}
    void commit() override {}
};

}  // namespace xls::passover
