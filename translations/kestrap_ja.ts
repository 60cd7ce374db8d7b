<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>ConnectedScreen</name>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the link to #%1 are deleted, and remote commands stop. This cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the account link are deleted, and remote commands stop. This cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlink #%1? Remote commands stop until you pair again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlink this chat profile? Remote commands stop until you pair again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinkController</name>
    <message>
        <source>OBS&apos;s WebSocket password has changed. Enter the new one from Tools &gt; WebSocket Server Settings; your Kestrap account stays linked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OBS&apos;s WebSocket server is turned off. In OBS, open Tools &gt; WebSocket Server Settings and tick Enable WebSocket server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OBS Error: Could not connect on port %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No browser could be opened for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the address by hand in a browser to approve this computer, or cancel and use a setup code instead.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MacMenuBar</name>
    <message>
        <source>About %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
Version %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PairingScreen</name>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy the approval page&apos;s address</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RelayCard</name>
    <message>
        <source>“%1” was removed in OBS</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateBanner</name>
    <message>
        <source>Release notes: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateCheckLink</name>
    <message>
        <source>Kestrap Link is up to date.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not check for updates right now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update available: v%1 — see the banner at the top.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Kestrap Link&apos;s folder also holds other files, so it cannot be replaced safely. Download the new version and unpack it into a folder of its own.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
