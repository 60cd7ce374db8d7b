<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en">
<context>
    <name>Autostart</name>
    <message>
        <source>Starts %1 in the tray when you log in</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: %1 [--hidden]
%2 links OBS Studio on this computer with your Kestrap account.

Options:
  --hidden   start in the tray without showing the window
  --help     show this help and exit
  --version  show the version and exit

Starting it while it already runs brings the running window forward.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 (see --help)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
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
    <name>Notifier</name>
    <message>
        <source>OBS was lost during your stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kestrap Link sent a crash alert.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The link has ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote controls no longer reach OBS. Open Kestrap Link to link this computer again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OsActions</name>
    <message>
        <source>OBS Studio was found neither as obs on the search path nor as the Flatpak %1: %2</source>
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
    <name>SessionStore</name>
    <message>
        <source>the application-data folder cannot be determined</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>the URL opener accepts only mailto, tel, http and https URLs: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the URL opener needs a host in an http or https URL: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the URL could not be opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrayController</name>
    <message>
        <source>Quit %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Dashboard</source>
        <extracomment>Tray menu item that shows this program&apos;s window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start at login</source>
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
    <message>
        <source>could not start %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update archive is damaged or incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update archive holds an unsafe entry &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update archive holds &quot;%1&quot; twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This copy of Kestrap Link was not installed from its portable archive, so it cannot replace itself. Update it the way you installed it (for example with your package manager).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to move the new app into place</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application bundle has no CFBundleExecutable in its Info.plist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update archive does not hold a complete Kestrap Link bundle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid encoding in minisign data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This signature algorithm is not supported by this implementation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The signature was created with a different key than the one provided</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The signature verification failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The download stalled: nothing arrived for %n seconds</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n seconds</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Version %1 is not newer than the running version %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download was cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update archive is larger than %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download request failed with status: %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The signature does not name the version it signs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive is signed as version %1, not the offered version %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This program cannot restart itself</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n minutes</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
</TS>
