#pragma once
// Qt's own texts in Chinese: the standard dialogs (the folder browser, the open-file dialog,
// the message box's buttons) speak the tool's language whatever the desktop's locale.

// Installs Qt's Chinese translations (qtbase_zh_CN from Qt's translations folder) in the
// running application. False when they are not installed: Qt's texts then stay English.
bool InstallQtChineseTranslations();
