import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Morvelo

// The lobby: strips of my games, open challenges and other people's games above the lobby
// chat, and who is online — in a sidebar on wide windows, in a strip of chips on narrow ones.
Page {
    id: page

    required property string name
    readonly property bool wide: width >= 700

    readonly property LobbyChatController controller: LobbyChatController {
        displayName: page.name
        onMessageRequested: text => Navigation.showMessage(text)
        onChatScrollRequested: Qt.callLater(chatPanel.scrollToEnd)
        onChatTextReturned: text => chatPanel.offerText(text)
        onOpenGameRequested: (gameId, isVarkande) => opener.open(gameId, isVarkande)
    }
    readonly property OnlineGameOpener opener: OnlineGameOpener {}

    Component.onCompleted: controller.open()
    Component.onDestruction: controller.close()

    // Asks how to play, then invites the user.
    function inviteUser(user) {
        if (user.me)
            return
        inviteDialog.invitee = user
        inviteDialog.choice.reset()
        inviteDialog.open()
    }

    header: AppBar {
        title: "Sohbet Odası"
        ToolButton {
            objectName: "postChallengeButton"
            anchors.verticalCenter: parent.verticalCenter
            icon.source: "qrc:/qt/qml/Morvelo/icons/plus.svg"
            ToolTip.visible: hovered
            ToolTip.text: "Açık oyun kur"
            onClicked: {
                challengeDialog.choice.reset()
                challengeDialog.open()
            }
        }
        Rectangle {
            objectName: "onlineChip"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: onlineChipRow.implicitWidth + 20
            implicitHeight: 32
            radius: 8
            color: "transparent"
            border.color: AppTheme.colors.outline
            Row {
                id: onlineChipRow
                anchors.centerIn: parent
                spacing: 6
                OnlineDot { anchors.verticalCenter: parent.verticalCenter }
                Label {
                    objectName: "onlineChipText"
                    text: page.controller.onlineCountText
                    font.pixelSize: 13
                }
            }
        }
        Item { implicitWidth: 8; implicitHeight: 1 }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Strip {
                objectName: "myGamesStrip"
                model: page.controller.myGameCards
                delegate: GameCard {}
            }
            Strip {
                objectName: "openChallengesStrip"
                title: "Açık Oyunlar (katıl)"
                model: page.controller.openChallengeCards
                delegate: ChallengeCard {}
            }
            Strip {
                objectName: "publicGamesStrip"
                title: "Diğer Oyunlar (izle)"
                model: page.controller.publicGameCards
                delegate: PublicGameCard {}
            }

            // Narrow windows: who is online, as chips.
            ColumnLayout {
                objectName: "onlineStrip"
                Layout.fillWidth: true
                spacing: 0
                visible: !page.wide
                Label {
                    objectName: "onlineStripEmpty"
                    Layout.margins: 12
                    visible: page.controller.onlineUsers.length === 0
                    text: "Henüz kimse çevrimiçi değil."
                    color: AppTheme.colors.onSurfaceVariant
                }
                ListView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    visible: count > 0
                    orientation: ListView.Horizontal
                    leftMargin: 12
                    rightMargin: 12
                    spacing: 8
                    clip: true
                    model: page.controller.onlineUsers
                    delegate: OnlineChip {}
                }
                Divider {}
            }

            ChatPanel {
                id: chatPanel
                objectName: "chatPanel"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 8
                controller: page.controller
            }
        }

        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            visible: page.wide
            color: AppTheme.colors.outlineVariant
        }

        // Wide windows: who is online, with their ratings and an invitation each.
        ColumnLayout {
            objectName: "onlineSidebar"
            Layout.fillHeight: true
            Layout.preferredWidth: 240
            Layout.maximumWidth: 240
            visible: page.wide
            spacing: 0

            Label {
                objectName: "onlineTitle"
                Layout.margins: 12
                text: page.controller.onlineTitle
                font.pixelSize: 16
                font.weight: Font.Medium
            }
            Label {
                objectName: "onlineSidebarEmpty"
                Layout.leftMargin: 12
                visible: page.controller.onlineUsers.length === 0
                text: "Henüz kimse yok."
                color: AppTheme.colors.onSurfaceVariant
            }
            ListView {
                objectName: "onlineList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: page.controller.onlineUsers
                delegate: OnlineUserTile {}
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: AppTheme.colors.outlineVariant
    }

    component OnlineDot: Rectangle {
        implicitWidth: 8
        implicitHeight: 8
        radius: 4
        color: "#43A047"
    }

    // A letter in a circle, with the online dot at its lower right.
    component Avatar: Rectangle {
        property string letter
        property bool dot: false
        implicitWidth: 32
        implicitHeight: 32
        radius: width / 2
        color: AppTheme.colors.secondaryContainer
        Label {
            anchors.centerIn: parent
            text: parent.letter
            color: AppTheme.colors.onSecondaryContainer
            font.weight: Font.Bold
            font.pixelSize: parent.width * 0.45
        }
        OnlineDot {
            visible: parent.dot
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            border.color: AppTheme.colors.surface
            border.width: 1.5
            implicitWidth: 10
            implicitHeight: 10
            radius: 5
        }
    }

    // A horizontal list of cards under its title, shown only when it has cards.
    component Strip: ColumnLayout {
        id: strip
        property string title
        property alias model: cards.model
        property alias delegate: cards.delegate
        Layout.fillWidth: true
        spacing: 0
        visible: cards.count > 0
        Label {
            Layout.leftMargin: 12
            Layout.topMargin: 8
            visible: strip.title !== ""
            text: strip.title
            font.weight: Font.Medium
            color: AppTheme.colors.onSurfaceVariant
        }
        ListView {
            id: cards
            objectName: "cards"
            Layout.fillWidth: true
            Layout.preferredHeight: 112
            orientation: ListView.Horizontal
            leftMargin: 12
            rightMargin: 12
            spacing: 8
            clip: true
        }
        Divider {}
    }

    // 220 wide: a bold title, a small subtitle and the actions at the lower right.
    component Card: Rectangle {
        id: card
        required property var modelData
        default property alias actions: actionRow.data
        objectName: "card_" + modelData.id
        // A horizontal list places its delegates along x only.
        y: 8
        width: 220
        height: ListView.view ? ListView.view.height - 16 : 96
        radius: 12
        color: AppTheme.colors.surfaceContainerLow
        border.color: AppTheme.colors.outlineVariant
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 2
            Label {
                objectName: "cardTitle"
                Layout.fillWidth: true
                text: card.modelData.title
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Label {
                objectName: "cardSubtitle"
                Layout.fillWidth: true
                text: card.modelData.subtitle
                font.pixelSize: 12
                color: AppTheme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
            Item { Layout.fillHeight: true }
            Row {
                id: actionRow
                Layout.alignment: Qt.AlignRight
                spacing: 4
            }
        }
    }

    component CardButton: AppButton {
        kind: AppButton.Text
        implicitHeight: 36
        leftPadding: 10
        rightPadding: 10
        topInset: 0
        bottomInset: 0
    }

    component GameCard: Card {
        id: gameCard
        CardButton {
            objectName: "cancelInviteButton"
            visible: gameCard.modelData.kind === "outgoing"
            enabled: !gameCard.modelData.busy
            text: "Daveti iptal et"
            onClicked: page.controller.cancelInvite(gameCard.modelData.id)
        }
        CardButton {
            objectName: "declineButton"
            visible: gameCard.modelData.kind === "incoming"
            enabled: !gameCard.modelData.busy
            text: "Reddet"
            onClicked: page.controller.respond(gameCard.modelData.id, false)
        }
        CardButton {
            objectName: "acceptButton"
            visible: gameCard.modelData.kind === "incoming"
            enabled: !gameCard.modelData.busy
            kind: AppButton.Tonal
            text: "Kabul Et"
            onClicked: page.controller.respond(gameCard.modelData.id, true)
        }
        CardButton {
            objectName: "goToGameButton"
            visible: gameCard.modelData.kind === "active"
            kind: AppButton.Tonal
            text: "Oyuna Git"
            onClicked: page.controller.openGame(gameCard.modelData.id)
        }
    }

    component ChallengeCard: Card {
        id: challengeCard
        CardButton {
            objectName: "removeChallengeButton"
            visible: challengeCard.modelData.mine
            enabled: !challengeCard.modelData.busy
            text: "İlanı kaldır"
            onClicked: page.controller.cancelOpenChallenge(challengeCard.modelData.id)
        }
        CardButton {
            objectName: "joinButton"
            visible: !challengeCard.modelData.mine
            enabled: !challengeCard.modelData.busy
            kind: AppButton.Tonal
            text: "Katıl"
            onClicked: page.controller.joinOpenChallenge(challengeCard.modelData.id)
        }
    }

    component PublicGameCard: Card {
        id: publicCard
        CardButton {
            objectName: "watchButton"
            text: "İzle"
            onClicked: page.controller.openGame(publicCard.modelData.id)
        }
    }

    component OnlineUserTile: ItemDelegate {
        id: tile
        required property var modelData
        objectName: "tile_" + modelData.username
        width: ListView.view.width
        hoverEnabled: false
        down: false
        contentItem: RowLayout {
            spacing: 10
            Avatar {
                letter: tile.modelData.initial
                dot: true
                implicitWidth: 36
                implicitHeight: 36
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: tile.modelData.name
                    elide: Text.ElideRight
                }
                Label {
                    text: tile.modelData.ratingText
                    font.pixelSize: 12
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            ToolButton {
                objectName: "inviteButton"
                visible: !tile.modelData.me
                icon.source: "qrc:/qt/qml/Morvelo/icons/person_add.svg"
                ToolTip.visible: hovered
                ToolTip.text: "Çevrimiçi oyuna davet et"
                onClicked: page.inviteUser(tile.modelData)
            }
        }
    }

    component OnlineChip: AbstractButton {
        id: chip
        required property var modelData
        objectName: "chip_" + modelData.username
        y: 6
        height: 36
        hoverEnabled: !modelData.me
        onClicked: page.inviteUser(modelData)
        background: Rectangle {
            radius: 8
            color: chip.hovered ? AppTheme.colors.surfaceContainerHigh : "transparent"
            border.color: AppTheme.colors.outline
        }
        contentItem: Row {
            leftPadding: 6
            rightPadding: 12
            spacing: 6
            Avatar {
                anchors.verticalCenter: parent.verticalCenter
                letter: chip.modelData.initial
                implicitWidth: 24
                implicitHeight: 24
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.modelData.chipLabel
            }
        }
    }

    // A choice chip of the game dialogs: outlined, filled with a check mark when chosen.
    component ChoiceChip: AbstractButton {
        id: choiceChip
        property bool selected: false
        objectName: "choice_" + text
        implicitHeight: 32
        implicitWidth: choiceLabel.implicitWidth + 24
        background: Rectangle {
            radius: 8
            color: choiceChip.selected ? AppTheme.colors.secondaryContainer
                                       : choiceChip.hovered ? AppTheme.colors.surfaceContainerHighest : "transparent"
            border.color: choiceChip.selected ? AppTheme.colors.secondaryContainer : AppTheme.colors.outline
        }
        contentItem: Label {
            id: choiceLabel
            text: (choiceChip.selected ? "✓ " : "") + choiceChip.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: choiceChip.selected ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.onSurface
        }
    }

    component SizeChip: ChoiceChip {
        required property int size
        required property LobbyGameChoice choice
        text: size + "×" + size
        selected: choice.boardSize === size
        onClicked: choice.chooseSize(size)
    }

    // A switch with its title and a subtitle that says what it does.
    component OptionSwitch: RowLayout {
        id: option
        property string title
        property string subtitle
        property alias checked: toggle.checked
        property alias switchEnabled: toggle.enabled
        signal toggled(bool checked)
        Layout.fillWidth: true
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                Layout.fillWidth: true
                text: option.title
                wrapMode: Text.Wrap
                opacity: toggle.enabled ? 1 : 0.5
            }
            Label {
                Layout.fillWidth: true
                text: option.subtitle
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        Switch {
            id: toggle
            objectName: "switch"
            onToggled: option.toggled(checked)
        }
    }

    component SectionLabel: Label {
        Layout.topMargin: 8
        font.weight: Font.Medium
    }

    // The invitation's and the open challenge's choices: mode, size and options.
    component GameChoiceDialog: AppDialog {
        id: choiceDialog
        property bool invitation: true
        readonly property LobbyGameChoice choice: LobbyGameChoice {}
        property string acceptText

        ColumnLayout {
            width: parent.width
            spacing: 8

            DialogText {
                Layout.fillWidth: true
                visible: !choiceDialog.invitation
                text: "Çevrimiçi olan herkes bu ilanı görüp katılabilir — sen kaldırana ya da biri katılana kadar açık kalır."
            }
            SectionLabel { text: "Mod" }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                ChoiceChip {
                    text: "Standart Go"
                    selected: !choiceDialog.choice.varkande
                    onClicked: choiceDialog.choice.chooseVarkande(false)
                }
                ChoiceChip {
                    text: "Varkande"
                    selected: choiceDialog.choice.varkande
                    onClicked: choiceDialog.choice.chooseVarkande(true)
                }
            }
            SectionLabel { text: "Tahta boyutu" }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                SizeChip { size: 9; choice: choiceDialog.choice }
                SizeChip { size: 13; choice: choiceDialog.choice }
                SizeChip { size: 19; choice: choiceDialog.choice }
            }
            OptionSwitch {
                objectName: "rankedOption"
                visible: !choiceDialog.choice.varkande
                title: "Dereceli (Ranked)"
                subtitle: choiceDialog.choice.rankedSubtitle
                switchEnabled: choiceDialog.choice.rankedAvailable
                checked: choiceDialog.choice.ranked
                onToggled: on => choiceDialog.choice.ranked = on
            }
            OptionSwitch {
                objectName: "privateOption"
                visible: choiceDialog.invitation
                title: "Özel (Private)"
                subtitle: "İzleyici listesinde görünmez"
                checked: choiceDialog.choice.isPrivate
                onToggled: on => choiceDialog.choice.isPrivate = on
            }
            DialogText {
                objectName: "varkandeText"
                Layout.fillWidth: true
                visible: choiceDialog.choice.varkande
                text: "Varkande'da her turda normal taş yerine desteden bir kart çekilebilir — kartın hamleleri tamamlanınca sıra rakibe geçer."
            }
            OptionSwitch {
                objectName: "oneColorOption"
                visible: !choiceDialog.choice.varkande
                title: "Tek Renk Go"
                subtitle: choiceDialog.invitation
                          ? "Oyun bitene kadar taşlar iki tarafa da aynı renk görünür — izleyiciler isterse kendi ekranında gerçek renkleri açabilir."
                          : "Oyun bitene kadar taşlar iki tarafa da aynı renk görünür."
                checked: choiceDialog.choice.oneColor
                onToggled: on => choiceDialog.choice.oneColor = on
            }
        }

        footer: DialogButtonBox {
            DialogButton {
                objectName: "cancelChoice"
                text: "Vazgeç"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            DialogButton {
                objectName: "acceptChoice"
                text: choiceDialog.acceptText
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }

    GameChoiceDialog {
        id: inviteDialog
        objectName: "inviteDialog"
        property var invitee: ({})
        title: (invitee.username || "") + " adlı kullanıcıyı davet et"
        acceptText: "Davet Gönder"
        onAccepted: page.controller.invite(invitee.userId, invitee.username, choice)
    }

    GameChoiceDialog {
        id: challengeDialog
        objectName: "openChallengeDialog"
        invitation: false
        title: "Açık Oyun Kur"
        acceptText: "İlanı Yayınla"
        onAccepted: page.controller.postOpenChallenge(choice)
    }
}
