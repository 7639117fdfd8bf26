"""Prints the first sheet of an XLSX workbook as JSON, a list per row of its cells' values
(dates as DD.MM.YYYY, empty cells as null), for texts that hold line breaks; with the
sheet's filter, the heights of the rows that have one of their own, and whether every part of the archive reads back whole (its checksum)."""
import json
import sys
import zipfile

from openpyxl import load_workbook

sheet = load_workbook(sys.argv[1]).worksheets[0]
rows = []
for row in sheet.iter_rows():
    values = []
    for cell in row:
        if cell.value is None:
            values.append(None)
        elif cell.is_date:
            values.append(cell.value.strftime("%d.%m.%Y"))
        else:
            values.append(cell.value)
    rows.append(values)
with zipfile.ZipFile(sys.argv[1]) as archive:
    whole = archive.testzip() is None
heights = {str(r): d.height for r, d in sheet.row_dimensions.items() if d.height}
print(json.dumps({"sheet": sheet.title, "freeze": sheet.freeze_panes,
                  "filter": sheet.auto_filter.ref, "heights": heights, "whole": whole,
                  "rows": rows},
                 ensure_ascii=False))
