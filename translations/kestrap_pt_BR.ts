<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en">
<context>
    <name>Autostart</name>
    <message>
        <source>Starts %1 in the tray when you log in</source>
        <translation>Inicia o %1 na bandeja do sistema ao fazer login</translation>
    </message>
</context>
<context>
    <name>ChatListener</name>
    <message>
        <source>Connecting to your command channel...</source>
        <translation>Conectando ao seu canal de comandos...</translation>
    </message>
    <message>
        <source>Command channel disconnected</source>
        <translation>Canal de comandos desconectado</translation>
    </message>
    <message>
        <source>Command channel connection error</source>
        <translation>Erro de conexão do canal de comandos</translation>
    </message>
    <message>
        <source>Listening to #%1 commands</source>
        <translation>Ouvindo comandos de #%1</translation>
    </message>
</context>
<context>
    <name>CloudApi</name>
    <message>
        <source>Invalid URL</source>
        <translation>URL inválida</translation>
    </message>
    <message>
        <source>The Kestrap service did not answer in time</source>
        <translation>O serviço Kestrap não respondeu a tempo</translation>
    </message>
</context>
<context>
    <name>CommandDispatcher</name>
    <message>
        <source>Your relay&apos;s address changed</source>
        <translation>O endereço do seu relay mudou</translation>
    </message>
    <message>
        <source>Start stream requested</source>
        <translation>Início da transmissão solicitado</translation>
    </message>
    <message>
        <source>Stream started</source>
        <translation>Transmissão iniciada</translation>
    </message>
    <message>
        <source>OBS Error starting stream</source>
        <translation>Erro do OBS ao iniciar a transmissão</translation>
    </message>
    <message>
        <source>Stop stream requested</source>
        <translation>Interrupção da transmissão solicitada</translation>
    </message>
    <message>
        <source>Stream stopped</source>
        <translation>Transmissão interrompida</translation>
    </message>
    <message>
        <source>OBS Error stopping stream</source>
        <translation>Erro do OBS ao interromper a transmissão</translation>
    </message>
    <message>
        <source>Scene switch requested: %1</source>
        <translation>Troca de cena solicitada: %1</translation>
    </message>
    <message>
        <source>Scene changed to %1</source>
        <translation>Cena alterada para %1</translation>
    </message>
    <message>
        <source>Scene &quot;%1&quot; was not found. Available: %2</source>
        <translation>A cena “%1” não foi encontrada. Disponíveis: %2</translation>
    </message>
    <message>
        <source>OBS Error switching to %1: %2</source>
        <translation>Erro do OBS ao trocar para %1: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>Launch OBS requested</source>
        <translation>Abertura do OBS solicitada</translation>
    </message>
    <message>
        <source>OBS launch started</source>
        <translation>O OBS está sendo aberto</translation>
    </message>
    <message>
        <source>Error launching OBS: %1</source>
        <translation>Erro ao abrir o OBS: %1</translation>
    </message>
    <message>
        <source>Shutdown requested from your stream controls</source>
        <translation>Desligamento solicitado pelos seus controles de transmissão</translation>
    </message>
    <message>
        <source>Error shutting down: %1</source>
        <translation>Erro ao desligar: %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>opção desconhecida &apos;%1&apos;</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>a opção &apos;%1&apos; precisa de um valor</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argumento inesperado &apos;%1&apos;</translation>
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
        <translation>Uso: %1 [--hidden]
%2 conecta o OBS Studio deste computador à sua conta Kestrap.

Opções:
  --hidden   iniciar na bandeja do sistema sem mostrar a janela
  --help     mostrar esta ajuda e sair
  --version  mostrar a versão e sair

Iniciá-lo quando já está em execução traz a janela aberta para a frente.
</translation>
    </message>
    <message>
        <source>%1: %2 (see --help)</source>
        <translation>%1: %2 (veja --help)</translation>
    </message>
</context>
<context>
    <name>ConnectedScreen</name>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the link to #%1 are deleted, and remote commands stop. This cannot be undone.</source>
        <translation>Esquecer a configuração deste computador? A senha do OBS salva e o vínculo com #%1 serão excluídos, e os comandos remotos vão parar. Isso não pode ser desfeito.</translation>
    </message>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the account link are deleted, and remote commands stop. This cannot be undone.</source>
        <translation>Esquecer a configuração deste computador? A senha do OBS salva e o vínculo com a conta serão excluídos, e os comandos remotos vão parar. Isso não pode ser desfeito.</translation>
    </message>
    <message>
        <source>Unlink #%1? Remote commands stop until you pair again.</source>
        <translation>Desvincular #%1? Os comandos remotos param até você vincular novamente.</translation>
    </message>
    <message>
        <source>Unlink this chat profile? Remote commands stop until you pair again.</source>
        <translation>Desvincular este perfil de chat? Os comandos remotos param até você vincular novamente.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Esquecer</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>Desvincular</translation>
    </message>
    <message>
        <source>Ready for your stream</source>
        <translation>Pronto para sua transmissão</translation>
    </message>
    <message>
        <source>Waiting for OBS</source>
        <translation>Aguardando o OBS</translation>
    </message>
    <message>
        <source>Kestrap Link is connected to OBS and listening for approved stream controls. You can minimize this window.</source>
        <translation>O Kestrap Link está conectado ao OBS e aguardando os controles de transmissão aprovados. Você pode minimizar esta janela.</translation>
    </message>
    <message>
        <source>Your chat profile is linked. Open OBS Studio and Kestrap Link will connect automatically — no setup needed.</source>
        <translation>Seu perfil de chat está vinculado. Abra o OBS Studio e o Kestrap Link se conectará automaticamente, sem configuração.</translation>
    </message>
    <message>
        <source>%1: %2, %3: %4</source>
        <translation>%1: %2, %3: %4</translation>
    </message>
    <message>
        <source>OBS Studio</source>
        <translation>OBS Studio</translation>
    </message>
    <message>
        <source>Authenticated</source>
        <translation>Autenticado</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Não conectado</translation>
    </message>
    <message>
        <source>Chat profile</source>
        <translation>Perfil de chat</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>conectado</translation>
    </message>
    <message>
        <source>Looking for OBS…</source>
        <translation>Procurando o OBS…</translation>
    </message>
    <message numerus="yes">
        <source>Retrying automatically in %ns</source>
        <translation>
            <numerusform>Nova tentativa automática em %n s</numerusform>
            <numerusform>Nova tentativa automática em %n s</numerusform>
        </translation>
    </message>
    <message>
        <source>Open OBS to connect.</source>
        <translation>Abra o OBS para conectar.</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>Retry now</source>
        <translation>Tentar agora</translation>
    </message>
    <message>
        <source>Controlling #%1 on %2</source>
        <translation>Controlando #%1 na %2</translation>
    </message>
    <message>
        <source>Streaming from another %1 profile? Switch chat/profile and enter that profile&apos;s setup code.</source>
        <translation>Transmitindo de outro perfil da %1? Use “Trocar chat/perfil” e digite o código de configuração desse perfil.</translation>
    </message>
    <message>
        <source>Switch chat/profile</source>
        <translation>Trocar chat/perfil</translation>
    </message>
    <message>
        <source>Forget setup</source>
        <translation>Esquecer tudo</translation>
    </message>
    <message>
        <source>Disconnect OBS + chat</source>
        <translation>Desconectar OBS + chat</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Registro de atividades</translation>
    </message>
    <message>
        <source>Automatically scroll to the newest log entry</source>
        <translation>Rolar automaticamente até a entrada mais recente do registro</translation>
    </message>
    <message>
        <source>Auto-scroll: On</source>
        <translation>Rolagem auto: ativada</translation>
    </message>
    <message>
        <source>Auto-scroll: Off</source>
        <translation>Rolagem auto: desativada</translation>
    </message>
</context>
<context>
    <name>LinkController</name>
    <message>
        <source>OBS&apos;s WebSocket password has changed. Enter the new one from Tools &gt; WebSocket Server Settings; your Kestrap account stays linked.</source>
        <translation>A senha do WebSocket do OBS foi alterada. Digite a nova em Ferramentas &gt; Configurações OBS-WebSocket; sua conta Kestrap continua vinculada.</translation>
    </message>
    <message>
        <source>OBS&apos;s WebSocket server is turned off. In OBS, open Tools &gt; WebSocket Server Settings and tick Enable WebSocket server.</source>
        <translation>O servidor WebSocket do OBS está desligado. No OBS, abra Ferramentas &gt; Configurações OBS-WebSocket e marque Ativar servidor WebSocket.</translation>
    </message>
    <message>
        <source>OBS Error: Could not connect on port %1</source>
        <translation>Erro do OBS: Não foi possível conectar na porta %1</translation>
    </message>
    <message>
        <source>No browser could be opened for %1</source>
        <translation>Não foi possível abrir um navegador para %1</translation>
    </message>
    <message>
        <source>Open the address by hand in a browser to approve this computer, or cancel and use a setup code instead.</source>
        <translation>Abra o endereço manualmente em um navegador para aprovar este computador ou cancele e use um código de configuração.</translation>
    </message>
    <message>
        <source>Connected to OBS Studio</source>
        <translation>Conectado ao OBS Studio</translation>
    </message>
    <message>
        <source>Could not verify the chat/profile link yet. Retrying in the background.</source>
        <translation>Ainda não foi possível verificar o vínculo do chat/perfil. Tentando novamente em segundo plano.</translation>
    </message>
    <message>
        <source>OBS Connection lost unexpectedly! (Was streaming recently)</source>
        <translation>Conexão com o OBS perdida inesperadamente! (Havia transmissão recente)</translation>
    </message>
    <message>
        <source>This Link session is no longer active. Enter a new setup code.</source>
        <translation>Esta sessão do Link não está mais ativa. Digite um novo código de configuração.</translation>
    </message>
    <message>
        <source>This app is connected to OBS, but the chat/profile link has expired or was replaced. Enter a new setup code to choose the right stream profile.</source>
        <translation>Este app está conectado ao OBS, mas o vínculo do chat/perfil expirou ou foi substituído. Digite um novo código de configuração para escolher o perfil de transmissão certo.</translation>
    </message>
    <message>
        <source>Restoring previous session...</source>
        <translation>Restaurando a sessão anterior...</translation>
    </message>
    <message>
        <source>Waiting for OBS — open it and I&apos;ll connect automatically.</source>
        <translation>Aguardando o OBS — abra-o e eu me conecto automaticamente.</translation>
    </message>
    <message>
        <source>Restored link to #%1</source>
        <translation>Vínculo com #%1 restaurado</translation>
    </message>
    <message>
        <source>Connecting to OBS Studio on this computer...</source>
        <translation>Conectando ao OBS Studio neste computador...</translation>
    </message>
    <message>
        <source>OBS Error: %1</source>
        <translation>Erro do OBS: %1</translation>
    </message>
    <message>
        <source>OBS Connection failed</source>
        <translation>Falha na conexão com o OBS</translation>
    </message>
    <message>
        <source>Resumed link to #%1</source>
        <translation>Vínculo com #%1 retomado</translation>
    </message>
    <message>
        <source>Could not save this setup: %1</source>
        <translation>Não foi possível salvar esta configuração: %1</translation>
    </message>
    <message>
        <source>Waiting for you to approve in the browser...</source>
        <translation>Aguardando sua aprovação no navegador...</translation>
    </message>
    <message>
        <source>Can&apos;t finish setup — OBS is not connected.</source>
        <translation>Não é possível concluir a configuração — o OBS não está conectado.</translation>
    </message>
    <message>
        <source>OBS is not connected. Connect OBS first, then sign in.</source>
        <translation>O OBS não está conectado. Conecte o OBS primeiro e depois entre.</translation>
    </message>
    <message>
        <source>Starting sign-in...</source>
        <translation>Iniciando login...</translation>
    </message>
    <message>
        <source>Sign-in cancelled.</source>
        <translation>Login cancelado.</translation>
    </message>
    <message>
        <source>Connected to #%1</source>
        <translation>Conectado a #%1</translation>
    </message>
    <message>
        <source>Sign-in failed</source>
        <translation>Falha no login</translation>
    </message>
    <message>
        <source>Please enter a pairing code</source>
        <translation>Digite um código de configuração</translation>
    </message>
    <message>
        <source>OBS is not connected. Connect OBS first, then enter your setup code.</source>
        <translation>O OBS não está conectado. Conecte o OBS primeiro e depois digite seu código de configuração.</translation>
    </message>
    <message>
        <source>Checking setup code %1...</source>
        <translation>Verificando o código de configuração %1...</translation>
    </message>
    <message>
        <source>Paired with #%1</source>
        <translation>Vinculado a #%1</translation>
    </message>
    <message>
        <source>Failed to validate pairing code</source>
        <translation>Não foi possível validar o código de configuração</translation>
    </message>
    <message>
        <source>Pairing failed</source>
        <translation>Falha ao vincular</translation>
    </message>
    <message>
        <source>Ready to pair with a different chat/profile.</source>
        <translation>Pronto para vincular outro chat/perfil.</translation>
    </message>
    <message>
        <source>OBS is still connected. Enter the setup code from the dashboard profile you want this app to control.</source>
        <translation>O OBS continua conectado. Digite o código de configuração do perfil do painel que você quer que este app controle.</translation>
    </message>
</context>
<context>
    <name>LoadingScreen</name>
    <message>
        <source>Restoring session...</source>
        <translation>Restaurando sessão...</translation>
    </message>
    <message>
        <source>Reconnecting to OBS and your command channel.</source>
        <translation>Reconectando ao OBS e ao seu canal de comandos.</translation>
    </message>
</context>
<context>
    <name>LogBox</name>
    <message>
        <source>Activity log</source>
        <translation>Registro de atividades</translation>
    </message>
    <message>
        <source>Waiting for stream controls...</source>
        <translation>Aguardando controles de transmissão...</translation>
    </message>
</context>
<context>
    <name>MacMenuBar</name>
    <message>
        <source>About %1</source>
        <translation>Sobre o %1</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Iniciar ao fazer login</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Encerrar %1</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Arquivo</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fechar Janela</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Desfazer</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Refazer</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Recortar</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Colar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Selecionar Tudo</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Janela</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Trazer Todas para a Frente</translation>
    </message>
    <message>
        <source>%1
Version %2</source>
        <translation>%1
Versão %2</translation>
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
        <translation>Progresso da configuração</translation>
    </message>
    <message>
        <source>Open chat settings</source>
        <translation>Abrir configurações do chat</translation>
    </message>
</context>
<context>
    <name>Notifier</name>
    <message>
        <source>OBS was lost during your stream</source>
        <translation>A conexão com o OBS caiu durante sua transmissão</translation>
    </message>
    <message>
        <source>Kestrap Link sent a crash alert.</source>
        <translation>O Kestrap Link enviou um alerta de falha.</translation>
    </message>
    <message>
        <source>The link has ended</source>
        <translation>O vínculo foi encerrado</translation>
    </message>
    <message>
        <source>Remote controls no longer reach OBS. Open Kestrap Link to link this computer again.</source>
        <translation>Os controles remotos não chegam mais ao OBS. Abra o Kestrap Link para vincular este computador novamente.</translation>
    </message>
</context>
<context>
    <name>ObsClient</name>
    <message>
        <source>Not connected</source>
        <translation>Não conectado</translation>
    </message>
    <message>
        <source>Socket not identified</source>
        <translation>Conexão não identificada</translation>
    </message>
    <message>
        <source>Server sent no subprotocol</source>
        <translation>O servidor não enviou nenhum subprotocolo</translation>
    </message>
    <message>
        <source>Server sent an invalid subprotocol</source>
        <translation>O servidor enviou um subprotocolo inválido</translation>
    </message>
    <message>
        <source>OBS did not answer in time</source>
        <translation>O OBS não respondeu a tempo</translation>
    </message>
</context>
<context>
    <name>ObsScreen</name>
    <message>
        <source>Connect OBS Studio</source>
        <translation>Conectar o OBS Studio</translation>
    </message>
    <message>
        <source>Let Kestrap Link switch scenes and recover your stream from this computer.</source>
        <translation>Permita que o Kestrap Link troque de cena e recupere sua transmissão a partir deste computador.</translation>
    </message>
    <message>
        <source>Hide setup steps</source>
        <translation>Ocultar etapas de configuração</translation>
    </message>
    <message>
        <source>Show setup steps</source>
        <translation>Mostrar etapas de configuração</translation>
    </message>
    <message>
        <source>Setup steps</source>
        <translation>Etapas de configuração</translation>
    </message>
    <message>
        <source>Open OBS Studio on this PC</source>
        <translation>Abra o OBS Studio neste PC</translation>
    </message>
    <message>
        <source>Click &lt;b&gt;Tools&lt;/b&gt; &amp;gt; &lt;b&gt;WebSocket Server Settings&lt;/b&gt;</source>
        <translation>Clique em &lt;b&gt;Ferramentas&lt;/b&gt; &amp;gt; &lt;b&gt;Configurações OBS-WebSocket&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Check &lt;b&gt;&quot;Enable WebSocket server&quot;&lt;/b&gt;</source>
        <translation>Marque &lt;b&gt;“Ativar servidor WebSocket”&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Ensure the Server Port is </source>
        <translation>Confirme que a Porta de Servidor é </translation>
    </message>
    <message>
        <source>If &lt;b&gt;&quot;Enable Authentication&quot;&lt;/b&gt; is checked, paste the password below.</source>
        <translation>Se &lt;b&gt;“Habilitar Autenticação”&lt;/b&gt; estiver marcado, cole a senha abaixo.</translation>
    </message>
    <message>
        <source>OBS password</source>
        <translation>Senha do OBS</translation>
    </message>
    <message>
        <source>Leave blank if none</source>
        <translation>Deixe em branco se não houver</translation>
    </message>
    <message>
        <source>Found in OBS&apos;s settings on this computer</source>
        <translation>Encontrada nas configurações do OBS neste computador</translation>
    </message>
    <message>
        <source>Connect OBS</source>
        <translation>Conectar OBS</translation>
    </message>
</context>
<context>
    <name>OsActions</name>
    <message>
        <source>OBS Studio was found neither as obs on the search path nor as the Flatpak %1: %2</source>
        <translation>O OBS Studio não foi encontrado nem como obs no caminho de busca nem como o Flatpak %1: %2</translation>
    </message>
</context>
<context>
    <name>Pairing</name>
    <message>
        <source>That sign-in expired. Click Sign in to try again.</source>
        <translation>Esse login expirou. Clique em “Entrar com Kestrap” para tentar novamente.</translation>
    </message>
    <message>
        <source>The service sent an incomplete link. Try again.</source>
        <translation>O serviço enviou um vínculo incompleto. Tente novamente.</translation>
    </message>
    <message>
        <source>Could not start sign-in. Try again.</source>
        <translation>Não foi possível iniciar o login. Tente novamente.</translation>
    </message>
    <message>
        <source>Sign-in failed.</source>
        <translation>Falha no login.</translation>
    </message>
    <message>
        <source>Invalid or expired pairing code</source>
        <translation>Código de configuração inválido ou expirado</translation>
    </message>
</context>
<context>
    <name>PairingScreen</name>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Copy the approval page&apos;s address</source>
        <translation>Copiar o endereço da página de aprovação</translation>
    </message>
    <message>
        <source>Connect your account</source>
        <translation>Conectar sua conta</translation>
    </message>
    <message>
        <source>Sign in with your Kestrap account to let this computer respond to your stream controls. Your browser opens for approval.</source>
        <translation>Entre com sua conta Kestrap para que este computador responda aos seus controles de transmissão. Seu navegador será aberto para a aprovação.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser.</source>
        <translation>Aguardando aprovação no seu navegador.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser — confirm the code &lt;b&gt;%1&lt;/b&gt; matches.</source>
        <translation>Aguardando aprovação no seu navegador — confirme se o código &lt;b&gt;%1&lt;/b&gt; corresponde.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser — confirm the code %1 matches.</source>
        <translation>Aguardando aprovação no seu navegador — confirme se o código %1 corresponde.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Sign in with Kestrap</source>
        <translation>Entrar com Kestrap</translation>
    </message>
    <message>
        <source>Hide setup code option</source>
        <translation>Ocultar opção de código</translation>
    </message>
    <message>
        <source>Use a setup code instead</source>
        <translation>Usar um código de configuração</translation>
    </message>
    <message>
        <source>Setup code</source>
        <translation>Código de configuração</translation>
    </message>
    <message>
        <source>e.g. 192847</source>
        <translation>ex.: 192847</translation>
    </message>
    <message>
        <source>Finish setup</source>
        <translation>Concluir configuração</translation>
    </message>
</context>
<context>
    <name>RawGet</name>
    <message>
        <source>The Kestrap service sent an answer that could not be read</source>
        <translation>O serviço Kestrap enviou uma resposta que não pôde ser lida</translation>
    </message>
    <message>
        <source>The connection closed before the whole answer arrived</source>
        <translation>A conexão foi encerrada antes de a resposta chegar por completo</translation>
    </message>
    <message>
        <source>The Kestrap service sent an answer that is too large</source>
        <translation>O serviço Kestrap enviou uma resposta grande demais</translation>
    </message>
    <message>
        <source>Insecure redirect</source>
        <translation>Redirecionamento inseguro</translation>
    </message>
    <message>
        <source>Too many redirects</source>
        <translation>Redirecionamentos demais</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>Operação cancelada</translation>
    </message>
</context>
<context>
    <name>RelayCard</name>
    <message>
        <source>“%1” was removed in OBS</source>
        <translation>“%1” foi removido no OBS</translation>
    </message>
    <message>
        <source>Relay address updated in OBS</source>
        <translation>Endereço do relay atualizado no OBS</translation>
    </message>
    <message>
        <source>OBS didn&apos;t accept the change. Check OBS and try again.</source>
        <translation>O OBS não aceitou a alteração. Verifique o OBS e tente novamente.</translation>
    </message>
    <message>
        <source>Checking your relay…</source>
        <translation>Verificando seu relay…</translation>
    </message>
    <message>
        <source>This account has no relay. With a relay, Kestrap Link adds it to OBS for you and keeps it working when the relay changes.</source>
        <translation>Esta conta não tem relay. Com um relay, o Kestrap Link o adiciona ao OBS para você e o mantém funcionando quando o relay muda.</translation>
    </message>
    <message>
        <source>Your relay isn&apos;t ready yet (it&apos;s starting or moving). Link checks again in a minute.</source>
        <translation>Seu relay ainda não está pronto (está iniciando ou mudando de servidor). O Link verifica de novo em um minuto.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load your relay right now.</source>
        <translation>Não foi possível carregar seu relay agora.</translation>
    </message>
    <message>
        <source>In OBS as “%1”. Link keeps its address up to date.</source>
        <translation>No OBS como “%1”. O Link mantém o endereço atualizado.</translation>
    </message>
    <message>
        <source>Add your relay to OBS as a Media Source, fitted to the canvas.</source>
        <translation>Adicione seu relay ao OBS como Fonte de mídia, ajustada à tela.</translation>
    </message>
    <message>
        <source>Your relay is already in OBS as “%1”. Let Link keep its address up to date? Your own settings stay as they are.</source>
        <translation>Seu relay já está no OBS como “%1”. Deixar o Link manter o endereço atualizado? Suas configurações continuam como estão.</translation>
    </message>
    <message>
        <source>“%1” points at a different address than your relay. Updating it briefly cuts the picture from this source.</source>
        <translation>“%1” aponta para um endereço diferente do seu relay. Atualizar corta a imagem desta fonte por alguns instantes.</translation>
    </message>
    <message>
        <source>“%1” needs your relay&apos;s current address, and it&apos;s showing video right now. Updating it briefly cuts the picture from this source.</source>
        <translation>“%1” precisa do endereço atual do seu relay e está exibindo vídeo agora. Atualizar corta a imagem desta fonte por alguns instantes.</translation>
    </message>
    <message>
        <source>See plans</source>
        <translation>Ver planos</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Tentar novamente</translation>
    </message>
    <message>
        <source>Adding…</source>
        <translation>Adicionando…</translation>
    </message>
    <message>
        <source>Add my relay to OBS</source>
        <translation>Adicionar meu relay ao OBS</translation>
    </message>
    <message>
        <source>Keep it up to date</source>
        <translation>Manter atualizado</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>Atualizando…</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Atualizar agora</translation>
    </message>
    <message>
        <source>Added &quot;%1&quot; to scene %2</source>
        <translation>“%1” adicionada à cena %2</translation>
    </message>
    <message>
        <source>Link now keeps &quot;%1&quot; up to date</source>
        <translation>O Link agora mantém “%1” atualizada</translation>
    </message>
    <message>
        <source>Relay in OBS</source>
        <translation>Relay no OBS</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>Cena</translation>
    </message>
</context>
<context>
    <name>SessionStore</name>
    <message>
        <source>the application-data folder cannot be determined</source>
        <translation>não é possível determinar a pasta de dados do aplicativo</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>the URL opener accepts only mailto, tel, http and https URLs: %1</source>
        <translation>só é possível abrir URLs mailto, tel, http e https: %1</translation>
    </message>
    <message>
        <source>the URL opener needs a host in an http or https URL: %1</source>
        <translation>uma URL http ou https precisa de um host: %1</translation>
    </message>
    <message>
        <source>the URL could not be opened: %1</source>
        <translation>não foi possível abrir a URL: %1</translation>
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
        <translation>Encerrar %1</translation>
    </message>
    <message>
        <source>Open Dashboard</source>
        <extracomment>Tray menu item that shows this program&apos;s window.</extracomment>
        <translation>Abrir painel</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Iniciar ao fazer login</translation>
    </message>
</context>
<context>
    <name>UpdateBanner</name>
    <message>
        <source>Release notes: %1</source>
        <translation>Notas de versão: %1</translation>
    </message>
    <message>
        <source>Update available: v%1</source>
        <translation>Atualização disponível: v%1</translation>
    </message>
    <message>
        <source>A new version is ready to install</source>
        <translation>Uma nova versão está pronta para instalar</translation>
    </message>
    <message>
        <source>Update Kestrap Link with the package manager you installed it with</source>
        <translation>Atualize o Kestrap Link com o gerenciador de pacotes usado para instalá-lo</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Updating restarts Kestrap Link and briefly disconnects OBS and chat. It reconnects automatically — best to update while you&apos;re not live.</source>
        <translation>Atualizar reinicia o Kestrap Link e desconecta o OBS e o chat por alguns instantes. Ele se reconecta automaticamente — é melhor atualizar quando você não estiver ao vivo.</translation>
    </message>
</context>
<context>
    <name>UpdateCheckLink</name>
    <message>
        <source>Kestrap Link is up to date.</source>
        <translation>O Kestrap Link está atualizado.</translation>
    </message>
    <message>
        <source>Could not check for updates right now.</source>
        <translation>Não foi possível verificar se há atualizações agora.</translation>
    </message>
    <message>
        <source>Update available: v%1 — see the banner at the top.</source>
        <translation>Atualização disponível: v%1 — veja o aviso no topo.</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>Verificando atualizações...</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Verificar se há atualizações</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Kestrap Link&apos;s folder also holds other files, so it cannot be replaced safely. Download the new version and unpack it into a folder of its own.</source>
        <translation>A pasta do Kestrap Link também contém outros arquivos, por isso não pode ser substituída com segurança. Baixe a nova versão e descompacte-a em uma pasta só para ela.</translation>
    </message>
    <message>
        <source>could not start %1</source>
        <translation>não foi possível iniciar %1</translation>
    </message>
    <message>
        <source>The update archive is damaged or incomplete</source>
        <translation>O arquivo de atualização está danificado ou incompleto</translation>
    </message>
    <message>
        <source>The update archive holds an unsafe entry &quot;%1&quot;: %2</source>
        <translation>O arquivo de atualização contém uma entrada insegura “%1”: %2</translation>
    </message>
    <message>
        <source>The update archive holds &quot;%1&quot; twice</source>
        <translation>O arquivo de atualização contém “%1” duas vezes</translation>
    </message>
    <message>
        <source>This copy of Kestrap Link was not installed from its portable archive, so it cannot replace itself. Update it the way you installed it (for example with your package manager).</source>
        <translation>Esta cópia do Kestrap Link não foi instalada a partir do arquivo portátil, por isso não pode se substituir. Atualize-a da mesma forma como a instalou (por exemplo, com seu gerenciador de pacotes).</translation>
    </message>
    <message>
        <source>Failed to move the new app into place</source>
        <translation>Não foi possível mover o novo app para o lugar certo</translation>
    </message>
    <message>
        <source>The application bundle has no CFBundleExecutable in its Info.plist</source>
        <translation>O pacote do aplicativo não tem CFBundleExecutable no Info.plist</translation>
    </message>
    <message>
        <source>The update archive does not hold a complete Kestrap Link bundle</source>
        <translation>O arquivo de atualização não contém um pacote completo do Kestrap Link</translation>
    </message>
    <message>
        <source>Invalid encoding in minisign data</source>
        <translation>Codificação inválida nos dados do minisign</translation>
    </message>
    <message>
        <source>This signature algorithm is not supported by this implementation</source>
        <translation>Este algoritmo de assinatura não é compatível com esta implementação</translation>
    </message>
    <message>
        <source>The signature was created with a different key than the one provided</source>
        <translation>A assinatura foi criada com uma chave diferente da fornecida</translation>
    </message>
    <message>
        <source>The signature verification failed</source>
        <translation>A verificação da assinatura falhou</translation>
    </message>
    <message numerus="yes">
        <source>The download stalled: nothing arrived for %n seconds</source>
        <translation>
            <numerusform>O download travou: nada chegou por %n segundo</numerusform>
            <numerusform>O download travou: nada chegou por %n segundos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n seconds</source>
        <translation>
            <numerusform>O download levou mais de %n segundo</numerusform>
            <numerusform>O download levou mais de %n segundos</numerusform>
        </translation>
    </message>
    <message>
        <source>Version %1 is not newer than the running version %2</source>
        <translation>A versão %1 não é mais recente que a versão em execução %2</translation>
    </message>
    <message>
        <source>The download was cancelled</source>
        <translation>O download foi cancelado</translation>
    </message>
    <message>
        <source>The update archive is larger than %1 bytes</source>
        <translation>O arquivo de atualização tem mais de %1 bytes</translation>
    </message>
    <message>
        <source>Download request failed with status: %1 %2</source>
        <translation>A solicitação de download falhou com o status: %1 %2</translation>
    </message>
    <message>
        <source>The signature does not name the version it signs</source>
        <translation>A assinatura não indica a versão que assina</translation>
    </message>
    <message>
        <source>The archive is signed as version %1, not the offered version %2</source>
        <translation>O arquivo está assinado como versão %1, não como a versão oferecida %2</translation>
    </message>
    <message>
        <source>This program cannot restart itself</source>
        <translation>Este programa não consegue reiniciar sozinho</translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n minutes</source>
        <translation>
            <numerusform>O download levou mais de %n minuto</numerusform>
            <numerusform>O download levou mais de %n minutos</numerusform>
        </translation>
    </message>
    <message>
        <source>Update available: v%1</source>
        <translation>Atualização disponível: v%1</translation>
    </message>
    <message>
        <source>Kestrap Link is up to date.</source>
        <translation>O Kestrap Link está atualizado.</translation>
    </message>
    <message>
        <source>Could not check for updates right now.</source>
        <translation>Não foi possível verificar se há atualizações agora.</translation>
    </message>
    <message>
        <source>No update to install right now.</source>
        <translation>Nenhuma atualização para instalar agora.</translation>
    </message>
    <message>
        <source>Update installed — restarting Kestrap Link...</source>
        <translation>Atualização instalada — reiniciando o Kestrap Link...</translation>
    </message>
    <message>
        <source>Update could not restart automatically: %1 Please quit and reopen Kestrap Link.</source>
        <translation>A atualização não pôde reiniciar automaticamente: %1 Feche e abra novamente o Kestrap Link.</translation>
    </message>
</context>
</TS>
