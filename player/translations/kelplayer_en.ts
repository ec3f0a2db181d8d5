<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Application</name>
    <message>
        <source>Korvat教育 - Lumivo播放器</source>
        <translation>Korvat Education - Lumivo Player</translation>
    </message>
</context>
<context>
    <name>HelpViewer</name>
    <message>
        <source>包中没有应用指南</source>
        <translation>The bundle has no help file</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>LessonProgram</name>
    <message>
        <source>本课是 Windows 程序，需要 wine 才能运行，本机没有安装 wine。
请以 root 身份执行：</source>
        <translation>This lesson is a Windows program and needs wine, which is not installed.
As root, run:</translation>
    </message>
    <message>
        <source>本课是 32 位 Windows 程序，本机的 wine 缺少 32 位部分（wine32），程序无法启动。
请以 root 身份执行：</source>
        <translation>This lesson is a 32-bit Windows program and this machine&apos;s wine lacks its 32-bit part (wine32), so it cannot start.
As root, run:</translation>
    </message>
    <message>
        <source>本课是 Windows 程序，播放器的 Windows 辅助程序 kelwinehost.exe 没有找到。
请以 root 身份重新安装播放器：</source>
        <translation>This lesson is a Windows program, but the player&apos;s Windows helper kelwinehost.exe was not found.
As root, reinstall the player:</translation>
    </message>
    <message>
        <source>wine 没能运行播放器的 Windows 辅助程序（退出状态 %1）。
请以 root 身份重新安装 wine：</source>
        <translation>wine could not run the player&apos;s Windows helper (exit status %1).
As root, reinstall wine:</translation>
    </message>
    <message>
        <source>本课的程序无法启动（错误 %1）。</source>
        <translation>The lesson&apos;s program could not be started (error %1).</translation>
    </message>
    <message>
        <source>本课的程序出错结束（退出状态 %1），没有出现窗口。</source>
        <translation>The lesson&apos;s program ended with an error (exit status %1) before any window came.</translation>
    </message>
    <message>
        <source>本课的程序只在沙箱（bubblewrap）中运行，但本机无法启动沙箱，程序没有运行。
请以 root 身份安装 bubblewrap：</source>
        <translation>This lesson&apos;s program runs only in a sandbox (bubblewrap), but this computer cannot start the sandbox, so the program did not run.
As root, install bubblewrap:</translation>
    </message>
    <message>
        <source>已经安装时，是内核不允许建立用户命名空间。确实信任本课件时，可在设置环境变量 KELPLAYER_UNCONFINED=1 后启动播放器，程序将不受限制地运行。</source>
        <translation>If it is installed, the kernel does not allow user namespaces. If you do trust this bundle, start the player with the environment variable KELPLAYER_UNCONFINED=1 set, and the program will run without restrictions.</translation>
    </message>
    <message>
        <source>播放器的 Windows 辅助程序无法启动。
请以 root 身份重新安装 wine：</source>
        <translation>The player&apos;s Windows helper could not be started.
As root, reinstall wine:</translation>
    </message>
</context>
<context>
    <name>TKeyCard</name>
    <message>
        <source>打开帮助</source>
        <translation>Open the help</translation>
    </message>
    <message>
        <source>关于播放器</source>
        <translation>About the player</translation>
    </message>
    <message>
        <source>按键和按钮一览</source>
        <translation>The keys and buttons at a glance</translation>
    </message>
    <message>
        <source>按 F1 或 Esc 关闭</source>
        <translation>F1 or Esc closes this</translation>
    </message>
</context>
<context>
    <name>TLessonList</name>
    <message>
        <source>  （上次播放）</source>
        <translation>   (shown last time)</translation>
    </message>
    <message>
        <source>课件列表</source>
        <translation>Lessons</translation>
    </message>
    <message>
        <source>↑↓ 选择   Enter 播放   Esc 关闭</source>
        <translation>↑↓ choose   Enter play   Esc close</translation>
    </message>
</context>
<context>
    <name>TTeacherCommands</name>
    <message>
        <source>屏幕已保存到 %1</source>
        <translation>The screen was saved to %1</translation>
    </message>
</context>
<context>
    <name>TToolbarActions</name>
    <message>
        <source>播放上一个</source>
        <translation>Play the previous lesson</translation>
    </message>
    <message>
        <source>播放下一个</source>
        <translation>Play the next lesson</translation>
    </message>
    <message>
        <source>显示/隐藏电子板书 (Ctrl+W)</source>
        <translation>Show/hide the writing board (Ctrl+W)</translation>
    </message>
    <message>
        <source>屏幕控制   (Ctrl+Z)</source>
        <translation>Screen control   (Ctrl+Z)</translation>
    </message>
    <message>
        <source>画笔工具   (Ctrl+X)</source>
        <translation>Pen   (Ctrl+X)</translation>
    </message>
    <message>
        <source>画圆工具   (Ctrl+C)</source>
        <translation>Circle   (Ctrl+C)</translation>
    </message>
    <message>
        <source>橡皮擦工具   (Ctrl+R)</source>
        <translation>Rubber   (Ctrl+R)</translation>
    </message>
    <message>
        <source>清除屏幕标注</source>
        <translation>Clear the marks on the screen</translation>
    </message>
    <message>
        <source>显示/隐藏标注   (Ctrl+V)</source>
        <translation>Show/hide the marks   (Ctrl+V)</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>播放第一个   (Ctrl+Home)</source>
        <translation>Play the first   (Ctrl+Home)</translation>
    </message>
    <message>
        <source>播放最后一个   (Ctrl+End)</source>
        <translation>Play the last   (Ctrl+End)</translation>
    </message>
    <message>
        <source>黑屏   (Ctrl+B)</source>
        <translation>Blank screen   (Ctrl+B)</translation>
    </message>
    <message>
        <source>撤销标注   (Ctrl+Backspace)</source>
        <translation>Undo a mark   (Ctrl+Backspace)</translation>
    </message>
    <message>
        <source>重做标注   (Ctrl+Y)</source>
        <translation>Redo a mark   (Ctrl+Y)</translation>
    </message>
    <message>
        <source>保存屏幕   (Ctrl+S)</source>
        <translation>Save the screen   (Ctrl+S)</translation>
    </message>
    <message>
        <source>暂停/播放视频   (单击视频)</source>
        <translation>Pause/play the video   (click the video)</translation>
    </message>
    <message>
        <source>视频后退 5 秒   (←)</source>
        <translation>Video back 5 s   (←)</translation>
    </message>
    <message>
        <source>视频前进 5 秒   (→)</source>
        <translation>Video forward 5 s   (→)</translation>
    </message>
    <message>
        <source>音量增大   (↑)</source>
        <translation>Volume up   (↑)</translation>
    </message>
    <message>
        <source>音量减小   (↓)</source>
        <translation>Volume down   (↓)</translation>
    </message>
    <message>
        <source>移到下一个屏幕   (Ctrl+P)</source>
        <translation>Move to the next screen   (Ctrl+P)</translation>
    </message>
    <message>
        <source>按键一览   (F1)</source>
        <translation>The keys at a glance   (F1)</translation>
    </message>
    <message>
        <source>课件列表   (Ctrl+L)</source>
        <translation>The lesson list   (Ctrl+L)</translation>
    </message>
</context>
<context>
    <name>TVideoCommands</name>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>继续播放</source>
        <translation>Playing</translation>
    </message>
    <message>
        <source>音量 %1</source>
        <translation>Volume %1</translation>
    </message>
</context>
<context>
    <name>TWebBrowserControl</name>
    <message>
        <source>找不到课件文件 %1。</source>
        <translation>The lesson file %1 cannot be found.</translation>
    </message>
    <message>
        <source>无法显示 Word 文档 %1：这台电脑没有安装 LibreOffice。请安装软件包 %2 后再打开这一课。</source>
        <translation>The Word document %1 cannot be shown: LibreOffice is not installed on this computer. Install the package %2, then open this lesson again.</translation>
    </message>
    <message>
        <source>正在打开文档 %1 ……</source>
        <translation>Opening the document %1 …</translation>
    </message>
    <message>
        <source>无法打开文档 %1：LibreOffice 没能把它转换成 PDF。</source>
        <translation>The document %1 cannot be opened: LibreOffice could not convert it to PDF.</translation>
    </message>
</context>
<context>
    <name>TfrmAbout</name>
    <message>
        <source>Korvat教育 多媒体教学软件</source>
        <translation>Korvat Education Teaching Software</translation>
    </message>
    <message>
        <source>Korvat教育Lumivo多媒体教学软件   Lumivo Multimedia Teaching Software</source>
        <translation>Lumivo Multimedia Teaching Software by Korvat Education</translation>
    </message>
    <message>
        <source>版本 v4.0</source>
        <translation>Version v4.0</translation>
    </message>
    <message>
        <source>播放课件包中的动画、视频、图片、网页和文档，</source>
        <translation>Plays the animations, video, pictures, web pages and documents</translation>
    </message>
    <message>
        <source>并提供屏幕标注和电子板书等课堂工具。</source>
        <translation>of lesson bundles, with screen marks and a writing board for the class.</translation>
    </message>
    <message>
        <source>制作群</source>
        <translation>Credits</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>关于 %1</source>
        <translation>About %1</translation>
    </message>
</context>
<context>
    <name>TfrmToolbar</name>
    <message>
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>播放上一个 (PageUp)</source>
        <translation>Play the previous lesson (PageUp)</translation>
    </message>
    <message>
        <source>播放下一个 (PageDown)</source>
        <translation>Play the next lesson (PageDown)</translation>
    </message>
    <message>
        <source>显示/隐藏电子板书  (Ctrl + W)</source>
        <translation>Show/hide the writing board  (Ctrl + W)</translation>
    </message>
    <message>
        <source>屏幕控制  (Ctrl + Z)</source>
        <translation>Screen control  (Ctrl + Z)</translation>
    </message>
    <message>
        <source>画笔工具  (Ctrl + X)</source>
        <translation>Pen  (Ctrl + X)</translation>
    </message>
    <message>
        <source>橡皮擦工具  (Ctrl + R)</source>
        <translation>Rubber  (Ctrl + R)</translation>
    </message>
    <message>
        <source>显示/隐藏标注  (Ctrl + V)</source>
        <translation>Show/hide the marks  (Ctrl + V)</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>White</translation>
    </message>
    <message>
        <source>黄色</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>线宽</source>
        <translation>Line width</translation>
    </message>
</context>
<context>
    <name>TfrmWriting</name>
    <message>
        <source>电子板书</source>
        <translation>Writing board</translation>
    </message>
</context>
<context>
    <name>TfrmZRPlay</name>
    <message>
        <source>Korvat教育 Lumivo播放器</source>
        <translation>Korvat Education Lumivo Player</translation>
    </message>
    <message>
        <source>Korvat软件 - Lumivo</source>
        <translation>Korvat Software - Lumivo</translation>
    </message>
</context>
</TS>
