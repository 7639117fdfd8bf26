"""Prints the first sheet of an XLSX workbook as JSON, a list per row of its cells' values
(dates as DD.MM.YYYY, empty cells as null), for texts that hold line breaks."""
import json
import sys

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
print(json.dumps({"sheet": sheet.title, "freeze": sheet.freeze_panes, "rows": rows},
                 ensure_ascii=False))
