<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>SafeFile</name>
    <message>
        <source>通常のファイルではありません</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます（上限 %1 バイト）</source>
        <translation>the file is too large (at most %1 bytes)</translation>
    </message>
    <message>
        <source>デバイスに空き領域がありません</source>
        <translation>No space left on device</translation>
    </message>
</context>
</TS>
