<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>Autostart</name>
    <message>
        <source>Starts %1 in the tray when you log in</source>
        <translation>ログイン時に%1をシステムトレイで起動します</translation>
    </message>
</context>
<context>
    <name>ChatListener</name>
    <message>
        <source>Connecting to your command channel...</source>
        <translation>コマンドチャンネルに接続しています...</translation>
    </message>
    <message>
        <source>Command channel disconnected</source>
        <translation>コマンドチャンネルが切断されました</translation>
    </message>
    <message>
        <source>Command channel connection error</source>
        <translation>コマンドチャンネルの接続エラー</translation>
    </message>
    <message>
        <source>Listening to #%1 commands</source>
        <translation>#%1のコマンドを受信中</translation>
    </message>
</context>
<context>
    <name>CloudApi</name>
    <message>
        <source>Invalid URL</source>
        <translation>無効なURL</translation>
    </message>
    <message>
        <source>The Kestrap service did not answer in time</source>
        <translation>Kestrapサービスから時間内に応答がありませんでした</translation>
    </message>
</context>
<context>
    <name>CommandDispatcher</name>
    <message>
        <source>Your relay&apos;s address changed</source>
        <translation>リレーのアドレスが変更されました</translation>
    </message>
    <message>
        <source>Start stream requested</source>
        <translation>配信開始のリクエストを受信</translation>
    </message>
    <message>
        <source>Stream started</source>
        <translation>配信を開始しました</translation>
    </message>
    <message>
        <source>OBS Error starting stream</source>
        <translation>OBSエラー: 配信を開始できませんでした</translation>
    </message>
    <message>
        <source>Stop stream requested</source>
        <translation>配信終了のリクエストを受信</translation>
    </message>
    <message>
        <source>Stream stopped</source>
        <translation>配信を終了しました</translation>
    </message>
    <message>
        <source>OBS Error stopping stream</source>
        <translation>OBSエラー: 配信を終了できませんでした</translation>
    </message>
    <message>
        <source>Scene switch requested: %1</source>
        <translation>シーン切り替えのリクエスト: %1</translation>
    </message>
    <message>
        <source>Scene changed to %1</source>
        <translation>シーンを%1に切り替えました</translation>
    </message>
    <message>
        <source>Scene &quot;%1&quot; was not found. Available: %2</source>
        <translation>シーン「%1」が見つかりません。利用可能: %2</translation>
    </message>
    <message>
        <source>OBS Error switching to %1: %2</source>
        <translation>OBSエラー: %1に切り替えられませんでした: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Launch OBS requested</source>
        <translation>OBS起動のリクエストを受信</translation>
    </message>
    <message>
        <source>OBS launch started</source>
        <translation>OBSを起動しています</translation>
    </message>
    <message>
        <source>Error launching OBS: %1</source>
        <translation>OBSの起動エラー: %1</translation>
    </message>
    <message>
        <source>Shutdown requested from your stream controls</source>
        <translation>配信コントロールからシャットダウンがリクエストされました</translation>
    </message>
    <message>
        <source>Error shutting down: %1</source>
        <translation>シャットダウンのエラー: %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>不明なオプション &apos;%1&apos;</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>オプション &apos;%1&apos; には値が必要です</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>予期しない引数 &apos;%1&apos;</translation>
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
        <translation>使い方: %1 [--hidden]
%2 は、このコンピューターのOBS StudioをKestrapアカウントと連携させます。

オプション:
  --hidden   ウィンドウを表示せずにシステムトレイで起動します
  --help     このヘルプを表示して終了します
  --version  バージョンを表示して終了します

実行中にもう一度起動すると、実行中のウィンドウが前面に表示されます。
</translation>
    </message>
    <message>
        <source>%1: %2 (see --help)</source>
        <translation>%1: %2 (--help を参照)</translation>
    </message>
</context>
<context>
    <name>ConnectedScreen</name>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the link to #%1 are deleted, and remote commands stop. This cannot be undone.</source>
        <translation>このコンピューターの設定を削除しますか？保存されたOBSパスワードと#%1との連携が削除され、リモートコマンドは停止します。この操作は元に戻せません。</translation>
    </message>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the account link are deleted, and remote commands stop. This cannot be undone.</source>
        <translation>このコンピューターの設定を削除しますか？保存されたOBSパスワードとアカウント連携が削除され、リモートコマンドは停止します。この操作は元に戻せません。</translation>
    </message>
    <message>
        <source>Unlink #%1? Remote commands stop until you pair again.</source>
        <translation>#%1との連携を解除しますか？再度ペアリングするまで、リモートコマンドは停止します。</translation>
    </message>
    <message>
        <source>Unlink this chat profile? Remote commands stop until you pair again.</source>
        <translation>このチャットプロファイルとの連携を解除しますか？再度ペアリングするまで、リモートコマンドは停止します。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>連携解除</translation>
    </message>
    <message>
        <source>Ready for your stream</source>
        <translation>配信の準備ができました</translation>
    </message>
    <message>
        <source>Waiting for OBS</source>
        <translation>OBSを待っています</translation>
    </message>
    <message>
        <source>Kestrap Link is connected to OBS and listening for approved stream controls. You can minimize this window.</source>
        <translation>Kestrap LinkはOBSに接続され、承認された配信コントロールを待機しています。このウィンドウは最小化してかまいません。</translation>
    </message>
    <message>
        <source>Your chat profile is linked. Open OBS Studio and Kestrap Link will connect automatically — no setup needed.</source>
        <translation>チャットプロファイルは連携済みです。OBS Studioを開くと、Kestrap Linkが自動的に接続します。設定は不要です。</translation>
    </message>
    <message>
        <source>%1: %2, %3: %4</source>
        <translation>%1: %2、%3: %4</translation>
    </message>
    <message>
        <source>OBS Studio</source>
        <translation>OBS Studio</translation>
    </message>
    <message>
        <source>Authenticated</source>
        <translation>認証済み</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>未接続</translation>
    </message>
    <message>
        <source>Chat profile</source>
        <translation>チャットプロファイル</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>接続済み</translation>
    </message>
    <message>
        <source>Looking for OBS…</source>
        <translation>OBSを探しています…</translation>
    </message>
    <message numerus="yes">
        <source>Retrying automatically in %ns</source>
        <translation>
            <numerusform>%n秒後に自動で再試行します</numerusform>
        </translation>
    </message>
    <message>
        <source>Open OBS to connect.</source>
        <translation>接続するにはOBSを開いてください。</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>接続中…</translation>
    </message>
    <message>
        <source>Retry now</source>
        <translation>今すぐ再試行</translation>
    </message>
    <message>
        <source>Controlling #%1 on %2</source>
        <translation>%2の#%1を操作中</translation>
    </message>
    <message>
        <source>Streaming from another %1 profile? Switch chat/profile and enter that profile&apos;s setup code.</source>
        <translation>別の%1プロファイルから配信していますか？「プロファイル切替」を押して、そのプロファイルのセットアップコードを入力してください。</translation>
    </message>
    <message>
        <source>Switch chat/profile</source>
        <translation>プロファイル切替</translation>
    </message>
    <message>
        <source>Forget setup</source>
        <translation>設定を削除</translation>
    </message>
    <message>
        <source>Disconnect OBS + chat</source>
        <translation>OBSとチャットを切断</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>アクティビティログ</translation>
    </message>
    <message>
        <source>Automatically scroll to the newest log entry</source>
        <translation>最新のログへ自動的にスクロールします</translation>
    </message>
    <message>
        <source>Auto-scroll: On</source>
        <translation>自動スクロール: オン</translation>
    </message>
    <message>
        <source>Auto-scroll: Off</source>
        <translation>自動スクロール: オフ</translation>
    </message>
</context>
<context>
    <name>LinkController</name>
    <message>
        <source>OBS&apos;s WebSocket password has changed. Enter the new one from Tools &gt; WebSocket Server Settings; your Kestrap account stays linked.</source>
        <translation>OBSのWebSocketパスワードが変更されました。ツール &gt; obs-websocket設定 から新しいパスワードを入力してください。Kestrapアカウントの連携はそのままです。</translation>
    </message>
    <message>
        <source>OBS&apos;s WebSocket server is turned off. In OBS, open Tools &gt; WebSocket Server Settings and tick Enable WebSocket server.</source>
        <translation>OBSのWebSocketサーバーがオフになっています。OBSで ツール &gt; obs-websocket設定 を開き、「WebSocketサーバーを有効にする」にチェックを入れてください。</translation>
    </message>
    <message>
        <source>OBS Error: Could not connect on port %1</source>
        <translation>OBSエラー: ポート%1で接続できませんでした</translation>
    </message>
    <message>
        <source>No browser could be opened for %1</source>
        <translation>%1を開くブラウザーを起動できませんでした</translation>
    </message>
    <message>
        <source>Open the address by hand in a browser to approve this computer, or cancel and use a setup code instead.</source>
        <translation>ブラウザーでアドレスを手動で開いてこのコンピューターを承認するか、キャンセルしてセットアップコードを使用してください。</translation>
    </message>
    <message>
        <source>Connected to OBS Studio</source>
        <translation>OBS Studioに接続しました</translation>
    </message>
    <message>
        <source>Could not verify the chat/profile link yet. Retrying in the background.</source>
        <translation>チャット/プロファイルの連携をまだ確認できません。バックグラウンドで再試行しています。</translation>
    </message>
    <message>
        <source>OBS Connection lost unexpectedly! (Was streaming recently)</source>
        <translation>OBSとの接続が予期せず切断されました！(直前まで配信していました)</translation>
    </message>
    <message>
        <source>This Link session is no longer active. Enter a new setup code.</source>
        <translation>このLinkセッションは無効になりました。新しいセットアップコードを入力してください。</translation>
    </message>
    <message>
        <source>This app is connected to OBS, but the chat/profile link has expired or was replaced. Enter a new setup code to choose the right stream profile.</source>
        <translation>このアプリはOBSに接続されていますが、チャット/プロファイルの連携が期限切れになったか、置き換えられました。正しい配信プロファイルを選ぶには、新しいセットアップコードを入力してください。</translation>
    </message>
    <message>
        <source>Restoring previous session...</source>
        <translation>前回のセッションを復元しています...</translation>
    </message>
    <message>
        <source>Waiting for OBS — open it and I&apos;ll connect automatically.</source>
        <translation>OBSを待っています。OBSを開けば自動的に接続します。</translation>
    </message>
    <message>
        <source>Restored link to #%1</source>
        <translation>#%1との連携を復元しました</translation>
    </message>
    <message>
        <source>Connecting to OBS Studio on this computer...</source>
        <translation>このコンピューターのOBS Studioに接続しています...</translation>
    </message>
    <message>
        <source>OBS Error: %1</source>
        <translation>OBSエラー: %1</translation>
    </message>
    <message>
        <source>OBS Connection failed</source>
        <translation>OBSへの接続に失敗しました</translation>
    </message>
    <message>
        <source>Resumed link to #%1</source>
        <translation>#%1との連携を再開しました</translation>
    </message>
    <message>
        <source>Could not save this setup: %1</source>
        <translation>この設定を保存できませんでした: %1</translation>
    </message>
    <message>
        <source>Waiting for you to approve in the browser...</source>
        <translation>ブラウザーでの承認を待っています...</translation>
    </message>
    <message>
        <source>Can&apos;t finish setup — OBS is not connected.</source>
        <translation>セットアップを完了できません。OBSが接続されていません。</translation>
    </message>
    <message>
        <source>OBS is not connected. Connect OBS first, then sign in.</source>
        <translation>OBSが接続されていません。先にOBSを接続してから、サインインしてください。</translation>
    </message>
    <message>
        <source>Starting sign-in...</source>
        <translation>サインインを開始しています...</translation>
    </message>
    <message>
        <source>Sign-in cancelled.</source>
        <translation>サインインをキャンセルしました。</translation>
    </message>
    <message>
        <source>Connected to #%1</source>
        <translation>#%1に接続しました</translation>
    </message>
    <message>
        <source>Sign-in failed</source>
        <translation>サインインに失敗しました</translation>
    </message>
    <message>
        <source>Please enter a pairing code</source>
        <translation>セットアップコードを入力してください</translation>
    </message>
    <message>
        <source>OBS is not connected. Connect OBS first, then enter your setup code.</source>
        <translation>OBSが接続されていません。先にOBSを接続してから、セットアップコードを入力してください。</translation>
    </message>
    <message>
        <source>Checking setup code %1...</source>
        <translation>セットアップコード%1を確認しています...</translation>
    </message>
    <message>
        <source>Paired with #%1</source>
        <translation>#%1とペアリングしました</translation>
    </message>
    <message>
        <source>Failed to validate pairing code</source>
        <translation>セットアップコードを確認できませんでした</translation>
    </message>
    <message>
        <source>Pairing failed</source>
        <translation>ペアリングに失敗しました</translation>
    </message>
    <message>
        <source>Ready to pair with a different chat/profile.</source>
        <translation>別のチャット/プロファイルとペアリングする準備ができました。</translation>
    </message>
    <message>
        <source>OBS is still connected. Enter the setup code from the dashboard profile you want this app to control.</source>
        <translation>OBSは接続されたままです。このアプリで操作したいダッシュボードのプロファイルのセットアップコードを入力してください。</translation>
    </message>
</context>
<context>
    <name>LoadingScreen</name>
    <message>
        <source>Restoring session...</source>
        <translation>セッションを復元しています...</translation>
    </message>
    <message>
        <source>Reconnecting to OBS and your command channel.</source>
        <translation>OBSとコマンドチャンネルに再接続しています。</translation>
    </message>
</context>
<context>
    <name>LogBox</name>
    <message>
        <source>Activity log</source>
        <translation>アクティビティログ</translation>
    </message>
    <message>
        <source>Waiting for stream controls...</source>
        <translation>配信コントロールを待っています...</translation>
    </message>
</context>
<context>
    <name>MacMenuBar</name>
    <message>
        <source>About %1</source>
        <translation>%1について</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>ログイン時に起動</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>%1を終了</translation>
    </message>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>ウインドウを閉じる</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>取り消す</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直す</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>カット</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>ペースト</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべてを選択</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>ウインドウ</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>しまう</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>拡大/縮小</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>すべてを手前に移動</translation>
    </message>
    <message>
        <source>%1
Version %2</source>
        <translation>%1
バージョン %2</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Kestrap</source>
        <translation>Kestrap</translation>
    </message>
    <message>
        <source>Kestrap Link</source>
        <translation>Kestrap Link</translation>
    </message>
    <message>
        <source>v%1</source>
        <translation>v%1</translation>
    </message>
    <message>
        <source>Setup progress</source>
        <translation>セットアップの進行状況</translation>
    </message>
    <message>
        <source>Open chat settings</source>
        <translation>チャット設定を開く</translation>
    </message>
</context>
<context>
    <name>Notifier</name>
    <message>
        <source>OBS was lost during your stream</source>
        <translation>配信中にOBSとの接続が失われました</translation>
    </message>
    <message>
        <source>Kestrap Link sent a crash alert.</source>
        <translation>Kestrap Linkがクラッシュアラートを送信しました。</translation>
    </message>
    <message>
        <source>The link has ended</source>
        <translation>連携が終了しました</translation>
    </message>
    <message>
        <source>Remote controls no longer reach OBS. Open Kestrap Link to link this computer again.</source>
        <translation>リモートコントロールがOBSに届かなくなりました。Kestrap Linkを開いて、このコンピューターをもう一度連携してください。</translation>
    </message>
</context>
<context>
    <name>ObsClient</name>
    <message>
        <source>Not connected</source>
        <translation>未接続</translation>
    </message>
    <message>
        <source>Socket not identified</source>
        <translation>接続が識別されていません</translation>
    </message>
    <message>
        <source>Server sent no subprotocol</source>
        <translation>サーバーがサブプロトコルを送信しませんでした</translation>
    </message>
    <message>
        <source>Server sent an invalid subprotocol</source>
        <translation>サーバーが無効なサブプロトコルを送信しました</translation>
    </message>
    <message>
        <source>OBS did not answer in time</source>
        <translation>OBSから時間内に応答がありませんでした</translation>
    </message>
</context>
<context>
    <name>ObsScreen</name>
    <message>
        <source>Connect OBS Studio</source>
        <translation>OBS Studioを接続</translation>
    </message>
    <message>
        <source>Let Kestrap Link switch scenes and recover your stream from this computer.</source>
        <translation>Kestrap Linkがこのコンピューターからシーンを切り替え、配信を復旧できるようにします。</translation>
    </message>
    <message>
        <source>Hide setup steps</source>
        <translation>設定手順を隠す</translation>
    </message>
    <message>
        <source>Show setup steps</source>
        <translation>設定手順を表示</translation>
    </message>
    <message>
        <source>Setup steps</source>
        <translation>設定手順</translation>
    </message>
    <message>
        <source>Open OBS Studio on this PC</source>
        <translation>このPCでOBS Studioを開いてください</translation>
    </message>
    <message>
        <source>Click &lt;b&gt;Tools&lt;/b&gt; &amp;gt; &lt;b&gt;WebSocket Server Settings&lt;/b&gt;</source>
        <translation>&lt;b&gt;ツール&lt;/b&gt; &amp;gt; &lt;b&gt;obs-websocket設定&lt;/b&gt; をクリックしてください</translation>
    </message>
    <message>
        <source>Check &lt;b&gt;&quot;Enable WebSocket server&quot;&lt;/b&gt;</source>
        <translation>&lt;b&gt;「WebSocketサーバーを有効にする」&lt;/b&gt;にチェックを入れてください</translation>
    </message>
    <message>
        <source>Ensure the Server Port is </source>
        <translation>サーバーポートが次の番号か確認してください: </translation>
    </message>
    <message>
        <source>If &lt;b&gt;&quot;Enable Authentication&quot;&lt;/b&gt; is checked, paste the password below.</source>
        <translation>&lt;b&gt;「認証を有効にする」&lt;/b&gt;にチェックが入っている場合は、パスワードを下に貼り付けてください。</translation>
    </message>
    <message>
        <source>OBS password</source>
        <translation>OBSパスワード</translation>
    </message>
    <message>
        <source>Leave blank if none</source>
        <translation>ない場合は空欄のまま</translation>
    </message>
    <message>
        <source>Found in OBS&apos;s settings on this computer</source>
        <translation>このコンピューターのOBS設定から取得しました</translation>
    </message>
    <message>
        <source>Connect OBS</source>
        <translation>OBSに接続</translation>
    </message>
</context>
<context>
    <name>OsActions</name>
    <message>
        <source>OBS Studio was found neither as obs on the search path nor as the Flatpak %1: %2</source>
        <translation>OBS Studioが見つかりません (検索パスのobsも、Flatpak %1もありません): %2</translation>
    </message>
</context>
<context>
    <name>Pairing</name>
    <message>
        <source>That sign-in expired. Click Sign in to try again.</source>
        <translation>このサインインは期限切れです。もう一度「Kestrapでサインイン」をクリックしてください。</translation>
    </message>
    <message>
        <source>The service sent an incomplete link. Try again.</source>
        <translation>サービスから不完全な連携情報が届きました。もう一度お試しください。</translation>
    </message>
    <message>
        <source>Could not start sign-in. Try again.</source>
        <translation>サインインを開始できませんでした。もう一度お試しください。</translation>
    </message>
    <message>
        <source>Sign-in failed.</source>
        <translation>サインインに失敗しました。</translation>
    </message>
    <message>
        <source>Invalid or expired pairing code</source>
        <translation>セットアップコードが無効か、期限切れです</translation>
    </message>
</context>
<context>
    <name>PairingScreen</name>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Copy the approval page&apos;s address</source>
        <translation>承認ページのアドレスをコピー</translation>
    </message>
    <message>
        <source>Connect your account</source>
        <translation>アカウントを接続</translation>
    </message>
    <message>
        <source>Sign in with your Kestrap account to let this computer respond to your stream controls. Your browser opens for approval.</source>
        <translation>Kestrapアカウントでサインインすると、このコンピューターが配信コントロールに応答するようになります。承認のためにブラウザーが開きます。</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser.</source>
        <translation>ブラウザーでの承認を待っています。</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser — confirm the code &lt;b&gt;%1&lt;/b&gt; matches.</source>
        <translation>ブラウザーでの承認を待っています。コード&lt;b&gt;%1&lt;/b&gt;が一致していることを確認してください。</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser — confirm the code %1 matches.</source>
        <translation>ブラウザーでの承認を待っています。コード%1が一致していることを確認してください。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Sign in with Kestrap</source>
        <translation>Kestrapでサインイン</translation>
    </message>
    <message>
        <source>Hide setup code option</source>
        <translation>セットアップコードを隠す</translation>
    </message>
    <message>
        <source>Use a setup code instead</source>
        <translation>代わりにセットアップコードを使う</translation>
    </message>
    <message>
        <source>Setup code</source>
        <translation>セットアップコード</translation>
    </message>
    <message>
        <source>e.g. 192847</source>
        <translation>例: 192847</translation>
    </message>
    <message>
        <source>Finish setup</source>
        <translation>セットアップを完了</translation>
    </message>
</context>
<context>
    <name>RawGet</name>
    <message>
        <source>The Kestrap service sent an answer that could not be read</source>
        <translation>Kestrapサービスから読み取れない応答が届きました</translation>
    </message>
    <message>
        <source>The connection closed before the whole answer arrived</source>
        <translation>応答をすべて受信する前に接続が切れました</translation>
    </message>
    <message>
        <source>The Kestrap service sent an answer that is too large</source>
        <translation>Kestrapサービスから大きすぎる応答が届きました</translation>
    </message>
    <message>
        <source>Insecure redirect</source>
        <translation>安全でないリダイレクト</translation>
    </message>
    <message>
        <source>Too many redirects</source>
        <translation>リダイレクトが多すぎます</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>操作はキャンセルされました</translation>
    </message>
</context>
<context>
    <name>RelayCard</name>
    <message>
        <source>“%1” was removed in OBS</source>
        <translation>「%1」はOBSで削除されました</translation>
    </message>
    <message>
        <source>Relay address updated in OBS</source>
        <translation>OBSのリレーアドレスを更新しました</translation>
    </message>
    <message>
        <source>OBS didn&apos;t accept the change. Check OBS and try again.</source>
        <translation>OBSが変更を受け付けませんでした。OBSを確認して、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Checking your relay…</source>
        <translation>リレーを確認しています…</translation>
    </message>
    <message>
        <source>This account has no relay. With a relay, Kestrap Link adds it to OBS for you and keeps it working when the relay changes.</source>
        <translation>このアカウントにはリレーがありません。リレーがあれば、Kestrap LinkがOBSに追加し、リレーが変わっても使えるように保ちます。</translation>
    </message>
    <message>
        <source>Your relay isn&apos;t ready yet (it&apos;s starting or moving). Link checks again in a minute.</source>
        <translation>リレーはまだ準備中です (起動中または移動中)。Linkが1分後にもう一度確認します。</translation>
    </message>
    <message>
        <source>Couldn&apos;t load your relay right now.</source>
        <translation>現在、リレーを読み込めませんでした。</translation>
    </message>
    <message>
        <source>In OBS as “%1”. Link keeps its address up to date.</source>
        <translation>OBSに「%1」として追加済みです。Linkがアドレスを最新に保ちます。</translation>
    </message>
    <message>
        <source>Add your relay to OBS as a Media Source, fitted to the canvas.</source>
        <translation>リレーをメディアソースとしてOBSに追加し、キャンバスに合わせます。</translation>
    </message>
    <message>
        <source>Your relay is already in OBS as “%1”. Let Link keep its address up to date? Your own settings stay as they are.</source>
        <translation>リレーはすでにOBSに「%1」として追加されています。Linkでアドレスを最新に保ちますか？ご自身の設定はそのままです。</translation>
    </message>
    <message>
        <source>“%1” points at a different address than your relay. Updating it briefly cuts the picture from this source.</source>
        <translation>「%1」はリレーとは別のアドレスを指しています。更新すると、このソースの映像が一時的に途切れます。</translation>
    </message>
    <message>
        <source>“%1” needs your relay&apos;s current address, and it&apos;s showing video right now. Updating it briefly cuts the picture from this source.</source>
        <translation>「%1」にはリレーの現在のアドレスが必要ですが、現在映像を表示中です。更新すると、このソースの映像が一時的に途切れます。</translation>
    </message>
    <message>
        <source>See plans</source>
        <translation>プランを見る</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Adding…</source>
        <translation>追加しています…</translation>
    </message>
    <message>
        <source>Add my relay to OBS</source>
        <translation>リレーをOBSに追加</translation>
    </message>
    <message>
        <source>Keep it up to date</source>
        <translation>最新に保つ</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>更新しています…</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>今すぐ更新</translation>
    </message>
    <message>
        <source>Added &quot;%1&quot; to scene %2</source>
        <translation>「%1」をシーン%2に追加しました</translation>
    </message>
    <message>
        <source>Link now keeps &quot;%1&quot; up to date</source>
        <translation>Linkが「%1」を最新に保つようになりました</translation>
    </message>
    <message>
        <source>Relay in OBS</source>
        <translation>OBSのリレー</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>シーン</translation>
    </message>
</context>
<context>
    <name>SessionStore</name>
    <message>
        <source>the application-data folder cannot be determined</source>
        <translation>アプリケーションデータのフォルダーを特定できません</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>the URL opener accepts only mailto, tel, http and https URLs: %1</source>
        <translation>開けるのはmailto、tel、http、httpsのURLのみです: %1</translation>
    </message>
    <message>
        <source>the URL opener needs a host in an http or https URL: %1</source>
        <translation>httpまたはhttpsのURLにはホストが必要です: %1</translation>
    </message>
    <message>
        <source>the URL could not be opened: %1</source>
        <translation>URLを開けませんでした: %1</translation>
    </message>
</context>
<context>
    <name>StatusCard</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>TrayController</name>
    <message>
        <source>Quit %1</source>
        <translation>%1を終了</translation>
    </message>
    <message>
        <source>Open Dashboard</source>
        <extracomment>Tray menu item that shows this program&apos;s window.</extracomment>
        <translation>ダッシュボードを開く</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>ログイン時に起動</translation>
    </message>
</context>
<context>
    <name>UpdateBanner</name>
    <message>
        <source>Release notes: %1</source>
        <translation>リリースノート: %1</translation>
    </message>
    <message>
        <source>Update available: v%1</source>
        <translation>更新があります: v%1</translation>
    </message>
    <message>
        <source>A new version is ready to install</source>
        <translation>新しいバージョンをインストールできます</translation>
    </message>
    <message>
        <source>Update Kestrap Link with the package manager you installed it with</source>
        <translation>Kestrap Linkは、インストールに使用したパッケージマネージャーで更新してください</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Updating restarts Kestrap Link and briefly disconnects OBS and chat. It reconnects automatically — best to update while you&apos;re not live.</source>
        <translation>更新するとKestrap Linkが再起動し、OBSとチャットの接続が一時的に切れます。接続は自動的に戻ります。配信中でないときに更新することをおすすめします。</translation>
    </message>
</context>
<context>
    <name>UpdateCheckLink</name>
    <message>
        <source>Kestrap Link is up to date.</source>
        <translation>Kestrap Linkは最新です。</translation>
    </message>
    <message>
        <source>Could not check for updates right now.</source>
        <translation>現在、更新を確認できませんでした。</translation>
    </message>
    <message>
        <source>Update available: v%1 — see the banner at the top.</source>
        <translation>更新があります: v%1 — 上部のお知らせをご覧ください。</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>更新を確認しています...</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>更新を確認</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Kestrap Link&apos;s folder also holds other files, so it cannot be replaced safely. Download the new version and unpack it into a folder of its own.</source>
        <translation>Kestrap Linkのフォルダーには他のファイルも含まれているため、安全に置き換えられません。新しいバージョンをダウンロードし、専用のフォルダーに展開してください。</translation>
    </message>
    <message>
        <source>could not start %1</source>
        <translation>%1を起動できませんでした</translation>
    </message>
    <message>
        <source>The update archive is damaged or incomplete</source>
        <translation>更新アーカイブが破損しているか、不完全です</translation>
    </message>
    <message>
        <source>The update archive holds an unsafe entry &quot;%1&quot;: %2</source>
        <translation>更新アーカイブに安全でない項目「%1」が含まれています: %2</translation>
    </message>
    <message>
        <source>The update archive holds &quot;%1&quot; twice</source>
        <translation>更新アーカイブに「%1」が重複して含まれています</translation>
    </message>
    <message>
        <source>This copy of Kestrap Link was not installed from its portable archive, so it cannot replace itself. Update it the way you installed it (for example with your package manager).</source>
        <translation>このKestrap Linkはポータブル版のアーカイブからインストールされていないため、自身を置き換えることができません。インストールしたときと同じ方法 (パッケージマネージャーなど) で更新してください。</translation>
    </message>
    <message>
        <source>Failed to move the new app into place</source>
        <translation>新しいアプリを所定の場所に移動できませんでした</translation>
    </message>
    <message>
        <source>The application bundle has no CFBundleExecutable in its Info.plist</source>
        <translation>アプリケーションバンドルのInfo.plistにCFBundleExecutableがありません</translation>
    </message>
    <message>
        <source>The update archive does not hold a complete Kestrap Link bundle</source>
        <translation>更新アーカイブに完全なKestrap Linkパッケージが含まれていません</translation>
    </message>
    <message>
        <source>Invalid encoding in minisign data</source>
        <translation>minisignデータのエンコードが無効です</translation>
    </message>
    <message>
        <source>This signature algorithm is not supported by this implementation</source>
        <translation>この署名アルゴリズムはこの実装ではサポートされていません</translation>
    </message>
    <message>
        <source>The signature was created with a different key than the one provided</source>
        <translation>署名は指定されたものとは別の鍵で作成されています</translation>
    </message>
    <message>
        <source>The signature verification failed</source>
        <translation>署名の検証に失敗しました</translation>
    </message>
    <message numerus="yes">
        <source>The download stalled: nothing arrived for %n seconds</source>
        <translation>
            <numerusform>ダウンロードが停止しました: %n秒間データが届いていません</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n seconds</source>
        <translation>
            <numerusform>ダウンロードに%n秒以上かかりました</numerusform>
        </translation>
    </message>
    <message>
        <source>Version %1 is not newer than the running version %2</source>
        <translation>バージョン%1は実行中のバージョン%2より新しくありません</translation>
    </message>
    <message>
        <source>The download was cancelled</source>
        <translation>ダウンロードはキャンセルされました</translation>
    </message>
    <message>
        <source>The update archive is larger than %1 bytes</source>
        <translation>更新アーカイブが%1バイトを超えています</translation>
    </message>
    <message>
        <source>Download request failed with status: %1 %2</source>
        <translation>ダウンロード要求が失敗しました。ステータス: %1 %2</translation>
    </message>
    <message>
        <source>The signature does not name the version it signs</source>
        <translation>署名に対象バージョンが記載されていません</translation>
    </message>
    <message>
        <source>The archive is signed as version %1, not the offered version %2</source>
        <translation>アーカイブはバージョン%1として署名されており、提供されたバージョン%2ではありません</translation>
    </message>
    <message>
        <source>This program cannot restart itself</source>
        <translation>このプログラムは自身を再起動できません</translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n minutes</source>
        <translation>
            <numerusform>ダウンロードに%n分以上かかりました</numerusform>
        </translation>
    </message>
    <message>
        <source>Update available: v%1</source>
        <translation>更新があります: v%1</translation>
    </message>
    <message>
        <source>Kestrap Link is up to date.</source>
        <translation>Kestrap Linkは最新です。</translation>
    </message>
    <message>
        <source>Could not check for updates right now.</source>
        <translation>現在、更新を確認できませんでした。</translation>
    </message>
    <message>
        <source>No update to install right now.</source>
        <translation>現在インストールできる更新はありません。</translation>
    </message>
    <message>
        <source>Update installed — restarting Kestrap Link...</source>
        <translation>更新をインストールしました。Kestrap Linkを再起動しています...</translation>
    </message>
    <message>
        <source>Update could not restart automatically: %1 Please quit and reopen Kestrap Link.</source>
        <translation>更新後に自動で再起動できませんでした: %1 Kestrap Linkを終了して、もう一度開いてください。</translation>
    </message>
</context>
</TS>
