#pragma once
// The tool's one window: a self-painted caption panel carrying the two command buttons, two
// status labels, the two result lists with their popup menu, and the copy commands.
//
// Controls carry their names as objectName: 画板1, 超级按钮1, 超级按钮2, 透明标签1..4,
// 超级列表框1, 超级列表框2, 通用对话框1.

#include <QByteArray>
#include <QList>
#include <QWidget>

class OpenFileDialog;
class DrawPanel;
class ListView;
class PopupMenu;
class CaptionButton;
class TextLabel;

class MainWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // Creates the window and its controls, then runs OnWindowCreated. Not shown yet.
    MainWindow();
    ~MainWindow() override;

    // The controls the conversion commands work with.
    CaptionButton* SingleButton() const { return m_singleButton; }   // 超级按钮1 "单个BT转换"
    CaptionButton* BatchButton() const { return m_batchButton; }     // 超级按钮2 "批量转换"
    TextLabel* FolderLabel() const { return m_folderLabel; }         // 透明标签2: folder searched
    TextLabel* FileLabel() const { return m_fileLabel; }             // 透明标签3: file converted
    ListView* FileList() const { return m_fileList; }                // 超级列表框1: paths
    ListView* LinkList() const { return m_linkList; }                // 超级列表框2: path, name, link
    OpenFileDialog* FileDialog() const { return m_openFileDialog; }  // 通用对话框1

    // While a batch runs, 超级按钮2 reads "停止", 超级按钮1 is disabled, and Esc asks for a
    // stop (StopRequested) instead of closing the window.
    void SetBatchRunning(bool running);
    bool BatchRunning() const { return m_batchRunning; }

    // The close-box test of the caption: W − 35 < x < W − 5 and 0 < y < 35, W the panel's width.
    static bool InCloseBox(int x, int y, int w);

    // Event handlers.
    void OnWindowCreated();
    void PaintCaption(int left, int top, int right, int bottom);
    void OnCaptionMouseMove(int x, int y, int keys);
    void OnCaptionLeftDown(int x, int y, int keys);
    void OnLinkListRightClick();
    void CopyCurrentLink();
    void CopyAllLinks();
    void CopyCurrentFullLink();
    void CopyAllFullLinks();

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

private:
    enum class LinkKind {
        Shown,  // column 2 of the lower list
        Full,   // the row's full link
    };
    QString LinkOf(int row, LinkKind kind) const;
    void CopyCurrent(LinkKind kind);
    void CopyAll(LinkKind kind);

    DrawPanel* m_caption;
    CaptionButton* m_singleButton;
    CaptionButton* m_batchButton;
    TextLabel* m_invitation;
    TextLabel* m_folderLabel;
    TextLabel* m_fileLabel;
    ListView* m_fileList;
    TextLabel* m_linkHeading;
    ListView* m_linkList;
    OpenFileDialog* m_openFileDialog;
    PopupMenu* m_linkMenu;
    bool m_batchRunning = false;
};
