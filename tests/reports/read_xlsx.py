"""Prints an XLSX workbook as the tests read it back: the sheet's name, frozen cell and
column widths, then one line per cell: row, column, kind, bold, value (tab-separated)."""
import sys

from openpyxl import load_workbook

book = load_workbook(sys.argv[1])
sheet = book.worksheets[0]
print("sheet", sheet.title, sep="\t")
print("freeze", sheet.freeze_panes, sep="\t")
for letter, dim in sorted(sheet.column_dimensions.items()):
    print("width", letter, dim.width, sep="\t")
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        if cell.is_date:
            kind, value = "date", cell.value.strftime("%d.%m.%Y")
        elif isinstance(cell.value, (int, float)):
            kind, value = "number", repr(cell.value)
        else:
            kind, value = "text", str(cell.value)
        bold = "bold" if cell.font is not None and cell.font.b else "plain"
        print(cell.row, cell.column, kind, bold, value, sep="\t")
