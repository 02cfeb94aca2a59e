#pragma once
// The tool's one window: a self-painted caption panel carrying the two command buttons, two
// status labels, the two result lists with their popup menu, the copy commands, and a summary
// line under the lower list.
//
// Controls carry their names as objectName: 画板1, 超级按钮1, 超级按钮2, 透明标签1..5,
// 超级列表框1, 超级列表框2, 通用对话框1.
//
// The window opens at 688 × 403 and can grow: by its left, right and bottom edges and its
// bottom corners, maximized by a double-click on the caption, or by any resize the window
// system asks for. The lists take the extra width, the lower list the extra height; the close
// box follows the right edge.

#include <QByteArray>
#include <QList>
#include <QWidget>
#include <vector>

class CaptionButton;
class DrawPanel;
class FindBar;
class ListView;
class OpenFileDialog;
class PopupMenu;
class QAction;
class TextLabel;

class MainWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    static constexpr int kWidth = 688;  // the size the window opens at, and its smallest
    static constexpr int kHeight = 403;
    static constexpr int kCaptionHeight = 50;

    // Creates the window and its controls, then runs OnWindowCreated. Not shown yet.
    MainWindow();
    ~MainWindow() override;

    // The controls the conversion commands work with.
    CaptionButton* SingleButton() const { return m_singleButton; }   // 超级按钮1 "单个BT转换"
    CaptionButton* BatchButton() const { return m_batchButton; }     // 超级按钮2 "批量转换"
    TextLabel* FolderLabel() const { return m_folderLabel; }         // 透明标签2: folder searched
    TextLabel* FileLabel() const { return m_fileLabel; }             // 透明标签3: file converted
    TextLabel* SummaryLabel() const { return m_summaryLabel; }       // 透明标签5: the counts
    ListView* FileList() const { return m_fileList; }                // 超级列表框1: paths
    ListView* LinkList() const { return m_linkList; }                // 超级列表框2: path, name, link
    OpenFileDialog* FileDialog() const { return m_openFileDialog; }  // 通用对话框1
    FindBar* Finder() const { return m_findBar; }                    // under the lower list, while open

    // While a batch runs, 超级按钮2 reads "停止", 超级按钮1 is disabled, and Esc asks for a
    // stop (StopRequested) instead of closing the window.
    void SetBatchRunning(bool running);
    bool BatchRunning() const { return m_batchRunning; }

    // The close-box test of the caption: W − 35 < x < W − 5 and 0 < y < 35, W the panel's width.
    static bool InCloseBox(int x, int y, int w);
    // The window's edges a press at (x, y) of its own area resizes; none elsewhere.
    Qt::Edges EdgesAt(int x, int y) const;

    // Event handlers.
    void OnWindowCreated();
    void PaintCaption(int left, int top, int right, int bottom);
    void OnCaptionMouseMove(int x, int y, int keys);
    void OnCaptionLeftDown(int x, int y, int keys);
    void OnCaptionDoubleClick(int x, int y, int keys);
    // `row`: the row under the pointer, -1 for none.
    void OnLinkListRightClick(int row);
    // The Menu key or Shift+F10 on the lower list: the same menu for `row`, opened at `at`.
    void OnLinkListMenuKey(int row, QPoint at);
    void CopyCurrentLink();
    void CopyAllLinks();
    void CopyCurrentFullLink();
    void CopyAllFullLinks();
    // Ctrl+C on the lower list: the selected links as 复制当前链接 copies them, without a message.
    void CopySelectedLinks();
    void CopyValidLinks();
    void ExportList();
    // Opens the find bar (Ctrl+F, 查找…).
    void OpenFindBar();
    // On the row's link; nothing for a row whose file did not load.
    void ShowQrCode(int row);
    void OpenWithDefaultProgram(int row);
    // The summary line from the lower list's rows and the folders the batch could not read;
    // its tooltip lists those folders.
    void UpdateSummary();
    // A folder the batch could not read, as it is shown; the summary line counts it until the
    // folders are cleared (when the lists are emptied).
    void AddUnreadableFolder(const QString& folder);
    void ClearUnreadableFolders();

signals:
    // The tool is to end with exit code 0: the close box was pressed or the window was closed.
    void EndRequested();
    // Esc was pressed during a batch.
    void StopRequested();
    // Files or folders were dropped on the window from a file manager: their paths as
    // file-system bytes, in the order of the drop.
    void PathsDropped(const QList<QByteArray>& paths);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    enum class LinkKind {
        Shown,  // column 2 of the lower list
        Full,   // the row's full link
    };
    QString LinkOf(int row, LinkKind kind) const;
    // The links of `rows`, each followed by CR LF.
    QString LinksOf(const std::vector<int>& rows, LinkKind kind) const;
    void CopyCurrent(LinkKind kind);
    void CopyAll(LinkKind kind);
    // Places the controls for the window's size: at 688 × 403 where they were made.
    void LayOut();
    // The lower list's popup menu and its commands.
    void MakeLinkMenu();
    // The row the row commands (QR code, open) act on: the one under the pointer, else the one
    // selected row; -1 when neither.
    int RowToActOn(int pointerRow) const;
    // Readies the lower list's menu for `row` (as RowToActOn); false when no row is selected,
    // and so there is no menu.
    bool PrepareLinkMenu(int row);
    bool RowLoaded(int row) const;

    DrawPanel* m_caption = nullptr;
    CaptionButton* m_singleButton = nullptr;
    CaptionButton* m_batchButton = nullptr;
    TextLabel* m_invitation = nullptr;
    TextLabel* m_folderLabel = nullptr;
    TextLabel* m_fileLabel = nullptr;
    ListView* m_fileList = nullptr;
    TextLabel* m_linkHeading = nullptr;
    ListView* m_linkList = nullptr;
    TextLabel* m_summaryLabel = nullptr;
    OpenFileDialog* m_openFileDialog = nullptr;
    PopupMenu* m_linkMenu = nullptr;
    QAction* m_qrCodeItem = nullptr;
    QAction* m_openItem = nullptr;
    FindBar* m_findBar = nullptr;
    int m_menuRow = -1;  // the row the last menu's row commands act on
    bool m_batchRunning = false;
    QList<QString> m_unreadableFolders;
};
