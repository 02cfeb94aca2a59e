#pragma once
// "导出列表…": asks for a file in the save dialog and writes the lower list's rows there, in the
// format the name's extension says or, without one, the chosen filter's; a message box says
// how it went. The file is written whole or not at all.

class QWidget;
class RowTable;

void ExportList(QWidget* parent, const RowTable& links);
