<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Transfer</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message numerus="yes">
        <source>Imported %n word(s) from %1.</source>
        <translation>
            <numerusform>已从 %1 导入 %n 个词。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The dictionary is read-only: learned %n word(s) from %1 as your words.</source>
        <translation>
            <numerusform>词库是只读的：已将 %1 中的 %n 个词作为你自己的词学习。</numerusform>
        </translation>
    </message>
    <message>
        <source>Stopped before line %1 as asked; the lines above it were imported.</source>
        <translation>已按要求在第 %1 行前停止；之前的行已导入。</translation>
    </message>
    <message numerus="yes">
        <source>Could not save %n line(s), the dictionary being locked by another program or damaged: %1.</source>
        <translation>
            <numerusform>有 %n 行未能保存，词库被其他程序锁定或已损坏：%1。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Skipped %n line(s): %1.</source>
        <translation>
            <numerusform>跳过了 %n 行：%1。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>… and %n more.</source>
        <translation>
            <numerusform>……另有 %n 个。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Ignored %n blank line(s).</source>
        <translation>
            <numerusform>忽略了 %n 个空行。</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>Export stopped as asked; %1 was not written.</source>
        <translation>已按要求停止导出；未写入 %1。</translation>
    </message>
    <message numerus="yes">
        <source>Exported %n word(s) to %1.</source>
        <translation>
            <numerusform>已将 %n 个词导出到 %1。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WordList</name>
    <message>
        <source>the word is empty</source>
        <translation>词为空</translation>
    </message>
    <message>
        <source>the word holds control characters</source>
        <translation>词中含有控制字符</translation>
    </message>
    <message>
        <source>the pinyin is empty</source>
        <translation>拼音为空</translation>
    </message>
    <message>
        <source>the pinyin is not lower-case letters (write ü as v)</source>
        <translation>拼音不全是小写字母（ü 请写作 v）</translation>
    </message>
    <message>
        <source>the pinyin is not whole syllables (such as ni hao)</source>
        <translation>拼音不是完整的音节（如 ni hao）</translation>
    </message>
    <message>
        <source>not UTF-8</source>
        <translation>不是 UTF-8 编码</translation>
    </message>
    <message>
        <source>blank</source>
        <translation>空行</translation>
    </message>
    <message>
        <source>not word&lt;TAB&gt;pinyin[&lt;TAB&gt;weight]</source>
        <translation>不是“词&lt;TAB&gt;拼音[&lt;TAB&gt;权重]”格式</translation>
    </message>
    <message>
        <source>the weight is not a whole number</source>
        <translation>权重不是整数</translation>
    </message>
</context>
<context>
    <name>X11Typer</name>
    <message>
        <source>Typing it straight into the other window needs an X11 session.</source>
        <translation>要直接输入到其他窗口，需要 X11 会话。</translation>
    </message>
    <message>
        <source>Typing it straight into the other window needs xdotool, which is not installed.</source>
        <translation>要直接输入到其他窗口，需要 xdotool，但它没有安装。</translation>
    </message>
    <message>
        <source>No window had the keyboard focus when the symbol table opened.</source>
        <translation>打开符号大全时没有窗口拥有键盘焦点。</translation>
    </message>
    <message>
        <source>xdotool could not type into the window you were using.</source>
        <translation>xdotool 无法输入到你正在使用的窗口。</translation>
    </message>
</context>
<context>
    <name>mirvek</name>
    <message>
        <source>The dictionary %1 cannot be read.</source>
        <translation>无法读取词库 %1。</translation>
    </message>
    <message>
        <source>The dictionary %1 does not exist.</source>
        <translation>词库 %1 不存在。</translation>
    </message>
    <message>
        <source>The dictionary %1 is damaged (cut short or unreadable).</source>
        <translation>词库 %1 已损坏（不完整或无法读取）。</translation>
    </message>
    <message>
        <source>%1 is not a Mirvek dictionary; it was left untouched.</source>
        <translation>%1 不是 Mirvek 词库，未作任何改动。</translation>
    </message>
    <message>
        <source>%1 is damaged or not a Mirvek dictionary.</source>
        <translation>%1 已损坏或不是 Mirvek 词库。</translation>
    </message>
    <message>
        <source>%1 holds no words: it is damaged or not a Mirvek dictionary.</source>
        <translation>%1 中没有词：已损坏或不是 Mirvek 词库。</translation>
    </message>
</context>
<context>
    <name>mirvek::apps::AboutWindow</name>
    <message>
        <source>About and feedback — Mirvek</source>
        <translation>关于 / 反馈 — Mirvek</translation>
    </message>
    <message>
        <source># Mirvek %1</source>
        <translation># Mirvek %1</translation>
    </message>
    <message>
        <source>A Chinese pinyin input method for Fcitx5.</source>
        <translation>一个用于 Fcitx5 的中文拼音输入法。</translation>
    </message>
    <message>
        <source>**Licence:** the programs are free software under the GNU Lesser General Public License, version 2.1 or later (LGPL-2.1-or-later).</source>
        <translation>**许可证：**本程序是自由软件，以 GNU 宽通用公共许可证 2.1 版或更新版本（LGPL-2.1-or-later）发布。</translation>
    </message>
    <message>
        <source>Read the licence and copyright notices.</source>
        <translation>阅读许可证和版权声明。</translation>
    </message>
    <message>
        <source>## Dictionary</source>
        <translation>## 词库</translation>
    </message>
    <message>
        <source>`%1`: %2 words, %3.</source>
        <translation>`%1`：%2 个词，%3。</translation>
    </message>
    <message>
        <source>Built on this machine or for this package from these Debian packages&apos; data:</source>
        <translation>在本机或为本软件包用以下 Debian 软件包的数据构建：</translation>
    </message>
    <message>
        <source>(the dictionary&apos;s notices are not installed)</source>
        <translation>（未安装词库的数据说明）</translation>
    </message>
    <message>
        <source>The dictionary&apos;s notices and licences in full.</source>
        <translation>词库数据说明和许可证全文。</translation>
    </message>
    <message>
        <source>## Your data and settings</source>
        <translation>## 你的数据和设置</translation>
    </message>
    <message>
        <source>- Words you taught the input method, your blacklist and whitelist: `%1`</source>
        <translation>- 你教给输入法的词、黑名单和白名单：`%1`</translation>
    </message>
    <message>
        <source>- Recently used symbols: `%1`</source>
        <translation>- 最近使用的符号：`%1`</translation>
    </message>
    <message>
        <source>- Your settings (candidates per page, punctuation, hotkeys, fuzzy pinyin, simplified/traditional output): on Mirvek&apos;s page in the Fcitx5 configuration tool (`fcitx5-configtool`) or with `mirvek config`, kept in `%1`</source>
        <translation>- 你的设置（每页候选词个数、标点、快捷键、模糊音、简繁输出）：在 Fcitx5 配置工具（`fcitx5-configtool`）的 Mirvek 页面或用 `mirvek config` 修改，保存在 `%1`</translation>
    </message>
    <message>
        <source>- Defaults for every user, which your own settings override: %1</source>
        <translation>- 所有用户的默认设置（你自己的设置优先）：%1</translation>
    </message>
    <message>
        <source>- Fcitx5&apos;s own settings: `%1`</source>
        <translation>- Fcitx5 自身的设置：`%1`</translation>
    </message>
    <message>
        <source>## Documentation</source>
        <translation>## 文档</translation>
    </message>
    <message>
        <source>Overview, building and installing</source>
        <translation>概述、构建和安装</translation>
    </message>
    <message>
        <source>Using Mirvek in Fcitx5</source>
        <translation>在 Fcitx5 中使用 Mirvek</translation>
    </message>
    <message>
        <source>The dictionary: sources, rebuilding, another dictionary</source>
        <translation>词库：来源、重新构建、使用其他词库</translation>
    </message>
    <message>
        <source>The mirvek command (also: man mirvek)</source>
        <translation>mirvek 命令（另见：man mirvek）</translation>
    </message>
    <message>
        <source>## Feedback</source>
        <translation>## 反馈</translation>
    </message>
    <message>
        <source>To report a problem, say what you typed, what you expected and what you got. Add the version, Mirvek %1, and what these commands print in a terminal: where your data is, the dictionary and the settings in use.</source>
        <translation>报告问题时，请说明你输入了什么、期望得到什么、实际得到什么，并附上版本号 Mirvek %1 以及在终端中运行以下命令的输出（你的数据位置、所用的词库和设置）：</translation>
    </message>
</context>
<context>
    <name>mirvek::apps::DictWindow</name>
    <message>
        <source>Not saved: %1.</source>
        <translation>未保存：%1。</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>无法保存 %1：%2</translation>
    </message>
    <message>
        <source>The dictionary is read-only: learned %1 as your word.</source>
        <translation>词库是只读的：已将 %1 作为你自己的词学习。</translation>
    </message>
    <message>
        <source>Changed the weight of %1 from %2 to %3.</source>
        <translation>已将 %1 的权重从 %2 改为 %3。</translation>
    </message>
    <message>
        <source>Added %1 with weight %2.</source>
        <translation>已添加 %1，权重 %2。</translation>
    </message>
    <message>
        <source>The dictionary is read-only: blacklisted %1, so it is no longer offered.</source>
        <translation>词库是只读的：已将 %1 加入黑名单，不再作为候选词。</translation>
    </message>
    <message>
        <source>Deleted %1.</source>
        <translation>已删除 %1。</translation>
    </message>
    <message>
        <source>Could not delete %1: %2</source>
        <translation>无法删除 %1：%2</translation>
    </message>
    <message>
        <source>%1 is not in the dictionary.</source>
        <translation>%1 不在词库中。</translation>
    </message>
    <message numerus="yes">
        <source>… and %n more.</source>
        <translation>
            <numerusform>……另有 %n 个。</numerusform>
        </translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Dictionary manager — Mirvek</source>
        <translation>词库管理 — Mirvek</translation>
    </message>
    <message>
        <source>Main dictionary: %1</source>
        <translation>主词库：%1</translation>
    </message>
    <message>
        <source>Main dictionary: %1 (read-only: words you add are kept as your own words, words you delete go on your blacklist)</source>
        <translation>主词库：%1（只读：你添加的词作为你自己的词保存，你删除的词加入黑名单）</translation>
    </message>
    <message>
        <source>Dictionary</source>
        <translation>词库</translation>
    </message>
    <message>
        <source>Learned words</source>
        <translation>学习的词</translation>
    </message>
    <message>
        <source>Blacklist</source>
        <translation>黑名单</translation>
    </message>
    <message>
        <source>Whitelist</source>
        <translation>白名单</translation>
    </message>
    <message>
        <source>Custom phrases</source>
        <translation>自定义短语</translation>
    </message>
    <message>
        <source>Import / export</source>
        <translation>导入 / 导出</translation>
    </message>
    <message>
        <source>Pinyin (nihao) or word (你好); empty lists every word</source>
        <translation>拼音（nihao）或词（你好）；留空列出所有词</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Pinyin</source>
        <translation>拼音</translation>
    </message>
    <message>
        <source>Word</source>
        <translation>词</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>权重</translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>下一页</translation>
    </message>
    <message>
        <source>Add or change weight</source>
        <translation>添加或修改权重</translation>
    </message>
    <message>
        <source>Delete selected</source>
        <translation>删除所选</translation>
    </message>
    <message>
        <source>Words the input method learned from what you chose while typing.</source>
        <translation>输入法从你打字时的选择中学到的词。</translation>
    </message>
    <message>
        <source>Forget selected</source>
        <translation>忘记所选</translation>
    </message>
    <message>
        <source>Forget all…</source>
        <translation>全部忘记…</translation>
    </message>
    <message>
        <source>Forget every word the input method learned from you?</source>
        <translation>要忘记输入法从你这里学到的所有词吗？</translation>
    </message>
    <message>
        <source>A word list is a UTF-8 text file with one word a line: word&lt;TAB&gt;pinyin or word&lt;TAB&gt;pinyin&lt;TAB&gt;weight. Export writes the words the search box matches (every word when it is empty).</source>
        <translation>词表是 UTF-8 文本文件，每行一个词：词&lt;TAB&gt;拼音 或 词&lt;TAB&gt;拼音&lt;TAB&gt;权重。导出会写入与搜索框匹配的词（搜索框为空时导出所有词）。</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>导入…</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>导出…</translation>
    </message>
    <message>
        <source>Import a word list</source>
        <translation>导入词表</translation>
    </message>
    <message>
        <source>Word lists (*.txt *.tsv);;All files (*)</source>
        <translation>词表 (*.txt *.tsv);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Export a word list</source>
        <translation>导出词表</translation>
    </message>
    <message>
        <source>Weight of words listed without one</source>
        <translation>未注明权重的词使用的权重</translation>
    </message>
    <message numerus="yes">
        <source>Page %1 of %2 · %n word(s)</source>
        <translation>
            <numerusform>第 %1 / %2 页 · 共 %n 个词</numerusform>
        </translation>
    </message>
    <message>
        <source>Select the words to delete first.</source>
        <translation>请先选择要删除的词。</translation>
    </message>
    <message numerus="yes">
        <source>Delete the %n selected word(s) from the dictionary?</source>
        <translation>
            <numerusform>要从词库中删除所选的 %n 个词吗？</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The dictionary is read-only: put the %n selected word(s) on your blacklist, so they are no longer offered?</source>
        <translation>
            <numerusform>词库是只读的：要将所选的 %n 个词加入黑名单，不再作为候选词吗？</numerusform>
        </translation>
    </message>
    <message>
        <source>Select the learned words to forget first.</source>
        <translation>请先选择要忘记的学习词。</translation>
    </message>
    <message numerus="yes">
        <source>Forgot %n learned word(s).</source>
        <translation>
            <numerusform>已忘记 %n 个学习的词。</numerusform>
        </translation>
    </message>
    <message>
        <source>Forgot %1 of %2 learned words; your data could not be written.</source>
        <translation>已忘记 %2 个学习的词中的 %1 个；其余无法写入你的数据。</translation>
    </message>
    <message>
        <source>Forgot every learned word.</source>
        <translation>已忘记所有学习的词。</translation>
    </message>
    <message>
        <source>Could not forget the learned words: your data cannot be written.</source>
        <translation>无法忘记学习的词：无法写入你的数据。</translation>
    </message>
    <message>
        <source>Importing %1…</source>
        <translation>正在导入 %1…</translation>
    </message>
    <message>
        <source>Exporting to %1…</source>
        <translation>正在导出到 %1…</translation>
    </message>
</context>
<context>
    <name>mirvek::apps::CustomPhrasePage</name>
    <message>
        <source>Key</source>
        <translation>编码</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Phrase</source>
        <translation>短语</translation>
    </message>
    <message>
        <source>Letters a-z, such as yx</source>
        <translation>字母 a-z，例如 yx</translation>
    </message>
    <message>
        <source>Starting with #, $year $month $day ... are filled in</source>
        <translation>以 # 开头时，$year $month $day 等会被填入当前值</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Remove selected</source>
        <translation>删除所选</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>文件：%1</translation>
    </message>
    <message>
        <source>Line %1 is skipped: %2</source>
        <translation>第 %1 行已跳过：%2</translation>
    </message>
    <message>
        <source>Type the key and the phrase.</source>
        <translation>请输入编码和短语。</translation>
    </message>
    <message>
        <source>Could not add %1: %2</source>
        <translation>无法添加 %1：%2</translation>
    </message>
    <message>
        <source>Typing %1 now offers %2.</source>
        <translation>现在输入 %1 会提供 %2。</translation>
    </message>
    <message>
        <source>Select the phrases to remove.</source>
        <translation>请选择要删除的短语。</translation>
    </message>
    <message>
        <source>Could not remove the phrases: %1</source>
        <translation>无法删除短语：%1</translation>
    </message>
    <message>
        <source>Removed the selected phrases.</source>
        <translation>已删除所选短语。</translation>
    </message>
</context>
<context>
    <name>mirvek::apps::NameListPage</name>
    <message>
        <source>Word</source>
        <translation>词</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>原因</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Remove selected</source>
        <translation>移除所选</translation>
    </message>
    <message>
        <source>Type the word to put on the %1.</source>
        <translation>请输入要加入%1的词。</translation>
    </message>
    <message>
        <source>Put %1 on the %2.</source>
        <translation>已将 %1 加入%2。</translation>
    </message>
    <message>
        <source>Could not put %1 on the %2: your data cannot be written.</source>
        <translation>无法将 %1 加入%2：无法写入你的数据。</translation>
    </message>
    <message>
        <source>Select the words to take off the %1.</source>
        <translation>请先选择要移出%1的词。</translation>
    </message>
    <message>
        <source>Took %1 off the %2.</source>
        <translation>已将 %1 移出%2。</translation>
    </message>
    <message>
        <source>Took %1 of %2 words off the %3; your data could not be written.</source>
        <translation>已将 %2 个词中的 %1 个移出%3；其余无法写入你的数据。</translation>
    </message>
    <message>
        <source>blacklist</source>
        <translation>黑名单</translation>
    </message>
    <message>
        <source>whitelist</source>
        <translation>白名单</translation>
    </message>
</context>
<context>
    <name>mirvek::apps::SymbolWindow</name>
    <message>
        <source>Symbol table — Mirvek</source>
        <translation>符号大全 — Mirvek</translation>
    </message>
    <message>
        <source>Search: a symbol, a name (arrow, 箭头, yuan), or a code point (U+2192)</source>
        <translation>搜索：符号、名称（arrow、箭头、yuan）或码位（U+2192）</translation>
    </message>
    <message>
        <source>No symbol matches %1.</source>
        <translation>没有与 %1 匹配的符号。</translation>
    </message>
    <message>
        <source>Typed %1 into the window you were using.</source>
        <translation>已将 %1 输入到你正在使用的窗口。</translation>
    </message>
    <message>
        <source>Copied %1 to the clipboard; paste it with Ctrl+V. %2</source>
        <translation>已将 %1 复制到剪贴板，请按 Ctrl+V 粘贴。%2</translation>
    </message>
</context>
</TS>
