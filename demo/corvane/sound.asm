* Corvane demo: sound-board program (our own, free). ROM at $4000-$7FFF (the board mirrors it
* at $C000-$FFFF, where the vectors are read).
*
* Fixed places the machine relies on:
*   $7D44 SRESET  reset routine     $7D4C IDLE  idle loop of the main routine
*   $7DF3 SIRQ    interrupt routine (RIOT timer and the main board's command latch)
*
* Commands from the main board (one byte through the latch):
*   1 coin   2 start tune   3 shot   4 explosion   5 theme   6 "ready pilot"   7 game over tune
* With the board's test switch on at reset, the program plays every sound in turn.

* ---- sound board ------------------------------------------------------------------------------
ANSWER   EQU   $0000      ; write: answer to the main board
LATCHIN  EQU   $0800      ; read: command from the main board
RIOTPA   EQU   $1080      ; port A: 7 command waiting, 6 answer waiting, 4 test switch (0 = on),
*                           2 speech busy; outputs 1 speech read strobe, 0 speech write strobe
RIOTDDRA EQU   $1081
RIOTPB   EQU   $1082      ; port B: speech data out, speech status in
RIOTDDRB EQU   $1083
RIOTIFR  EQU   $1085      ; interrupt flags: 7 timer, 6 command latch edge
RIOTEDGE EQU   $1087      ; PA7 rising edge interrupt enabled
RIOTTIM  EQU   $109E      ; timer, divide by 64, interrupt enabled
TIMERV   EQU   98         ; 98 x 64 cycles: about 241 ticks a second
POKEY    EQU   $1800      ; chip c register r: $1800 + 8c + r (r < 8), $1820 + 8c + r - 8
AUDF1_0  EQU   $1800      ; melody
AUDC1_0  EQU   $1801
AUDF1_1  EQU   $1808      ; bass (chip 1 runs at the 15 kHz base clock)
AUDC1_1  EQU   $1809
AUDCTL_1 EQU   $1828
AUDF1_2  EQU   $1810      ; coin and shot
AUDC1_2  EQU   $1811
AUDF1_3  EQU   $1818      ; explosion
AUDC1_3  EQU   $1819

* ---- RAM, direct page $20 ------------------------------------------------------------------------
CMDQ     EQU   $2000      ; 8 queued commands
QH       EQU   $2008
QT       EQU   $2009
TICKS    EQU   $200A      ; timer interrupts counted
LTICK    EQU   $200B      ; ticks handled
IFLAG    EQU   $200C
MPTR     EQU   $2010      ; tune position (0: none)
MDUR     EQU   $2012      ; ticks left of the note
MVOL     EQU   $2013
MENV     EQU   $2014
MNOTE    EQU   $2015
SHT      EQU   $2018      ; shot ticks left
SHF      EQU   $2019
EXT      EQU   $201A      ; explosion ticks left
COT      EQU   $201C      ; coin ticks left
SPPTR    EQU   $2020      ; speech data position
SPLEFT   EQU   $2022      ; bytes left
SPST     EQU   $2024      ; 0 idle, 1 command byte next, 2 data
TESTM    EQU   $2028      ; test mode
TESTN    EQU   $2029      ; next sound of the test
TESTW    EQU   $202A      ; quiet ticks seen
STACKTOP EQU   $2800

         SETDP $20

         ORG   $4000
         FCC   "CV83S"
         FCB   0
* Command routines, by command number - 1 (fixed place: $4006).
CMDTAB   FDB   C_COIN,C_START,C_SHOT,C_BOOM,C_THEME,C_SPEAK,C_OVER

* A command in A.
DOCMD    TSTA
         BEQ   DC9
         CMPA  #7
         BHI   DC9
         DECA
         ASLA
         LDX   #CMDTAB
         JMP   [A,X]
DC9      RTS

C_COIN   LDA   #20
         STA   <COT
         RTS
C_SHOT   LDA   #24
         STA   <SHT
         LDA   #8
         STA   <SHF
         RTS
C_BOOM   LDA   #96
         STA   <EXT
         RTS
C_START  LDX   #TUNESTRT
         BRA   PLAY
C_THEME  LDX   #THEME
         BRA   PLAY
C_OVER   LDX   #TUNEOVER
PLAY     STX   <MPTR
         CLR   <MDUR
         RTS

* Speech: only when the chip is not talking already.
C_SPEAK  JSR   SPSTAT
         BITA  #$80
         BNE   CS9
         LDX   #PHRASE
         STX   <SPPTR
         LDX   #PHRASE_LEN
         STX   <SPLEFT
         LDA   #1
         STA   <SPST
CS9      RTS

* Reads the speech chip's status: port B as input, a falling edge on the read strobe.
SPSTAT   CLRA
         STA   RIOTDDRB
         LDA   #$01
         STA   RIOTPA
         LDA   #$03
         STA   RIOTPA
         LDA   RIOTPB
         PSHS  A
         LDA   #$FF
         STA   RIOTDDRB
         PULS  A,PC

* Feeds the speech chip while it has room: the speak-external command, then the frames.
SPFEED   LDA   <SPST
         BEQ   SF9
SF1      LDA   RIOTPA
         BITA  #$04
         BNE   SF9
         LDA   <SPST
         CMPA  #1
         BNE   SF2
         LDB   #$60
         BSR   SPWRITE
         LDA   #2
         STA   <SPST
         BRA   SF1
SF2      LDX   <SPPTR
         LDB   ,X+
         STX   <SPPTR
         BSR   SPWRITE
         LDX   <SPLEFT
         LEAX  -1,X
         STX   <SPLEFT
         BNE   SF1
         CLR   <SPST
SF9      RTS

* One byte in B to the speech chip: data on port B, a falling edge on the write strobe.
SPWRITE  STB   RIOTPB
         LDA   #$02
         STA   RIOTPA
         LDA   #$03
         STA   RIOTPA
         RTS

* One tick of the tune: a new note when the last one ran out, and the melody's decay.
MUSTICK  LDX   <MPTR
         BEQ   MT9
         TST   <MDUR
         BNE   MT5
         LDA   ,X
         CMPA  #$FF
         BNE   MT1
         CLRA
         STA   AUDC1_0
         STA   AUDC1_1
         CLRB
         STD   <MPTR
         RTS
MT1      STA   <MNOTE
         STA   AUDF1_0
         LDB   #$AC              ; pure tone, volume 12
         TSTA
         BNE   MT2
         LDB   #$A0
MT2      STB   AUDC1_0
         LDA   1,X
         STA   AUDF1_1
         LDB   #$A8
         TSTA
         BNE   MT3
         LDB   #$A0
MT3      STB   AUDC1_1
         LDA   2,X
         STA   <MDUR
         LEAX  3,X
         STX   <MPTR
         LDA   #12
         STA   <MVOL
         CLR   <MENV
MT5      DEC   <MDUR
         TST   <MNOTE
         BEQ   MT9
         INC   <MENV
         LDA   <MENV
         CMPA  #10
         BLO   MT9
         CLR   <MENV
         LDA   <MVOL
         CMPA  #5
         BLS   MT9
         DECA
         STA   <MVOL
         ORA   #$A0
         STA   AUDC1_0
MT9      RTS

* One tick of the effects.
FXTICK   LDA   <COT              ; coin: two short high notes
         BEQ   FX2
         DECA
         STA   <COT
         BEQ   FX1
         LDB   #20
         CMPA  #10
         BHS   FX0
         LDB   #14
FX0      STB   AUDF1_2
         LDA   #$AA
         STA   AUDC1_2
         BRA   FX2
FX1      CLRA
         STA   AUDC1_2
FX2      LDA   <SHT              ; shot: falling pure tone
         BEQ   FX4
         DECA
         STA   <SHT
         LSRA
         ORA   #$A0
         LDB   <SHF
         STB   AUDF1_2
         ADDB  #3
         STB   <SHF
         STA   AUDC1_2
FX4      LDA   <EXT              ; explosion: noise, fading and falling
         BEQ   FX9
         DECA
         STA   <EXT
         LDB   #96
         SUBB  <EXT
         LSRB
         ADDB  #40
         STB   AUDF1_3
         LDB   #6
         PSHS  B
         CLRB
FX5      CMPA  ,S
         BLO   FX6
         SUBA  ,S
         INCB
         BRA   FX5
FX6      LEAS  1,S
         STB   AUDC1_3           ; distortion 0 (noise), volume EXT / 6
FX9      RTS

* Test mode: after a quiet half second the next sound is queued.
TESTTICK TST   <TESTM
         BEQ   TT9
         LDX   <MPTR
         BNE   TT8
         LDA   <SHT
         ORA   <EXT
         ORA   <COT
         ORA   <SPST
         BNE   TT8
         INC   <TESTW
         LDA   <TESTW
         CMPA  #120
         BLO   TT9
         LDA   <TESTN
         BSR   QUEUE
         LDA   <TESTN
         INCA
         CMPA  #8
         BLO   TT1
         LDA   #1
TT1      STA   <TESTN
TT8      CLR   <TESTW
TT9      RTS

* Appends the command in A to the queue (dropped when full).
QUEUE    LDB   <QT
         LDX   #CMDQ
         STA   B,X
         INCB
         ANDB  #7
         CMPB  <QH
         BEQ   QU9
         STB   <QT
QU9      RTS

* Silence and the chips' running state. Idle channels count the longest period, so their
* timers underflow rarely.
POKINIT  LDX   #POKEY
PK1      LDA   #$FF
         STA   ,X
         STA   2,X
         STA   4,X
         STA   6,X
         CLRA
         STA   1,X
         STA   3,X
         STA   5,X
         STA   7,X
         STA   $20,X             ; AUDCTL
         LDA   #3
         STA   $27,X             ; SKCTL: out of init mode
         LEAX  8,X
         CMPX  #POKEY+$20
         BNE   PK1
         LDA   #1
         STA   AUDCTL_1          ; bass chip at 15 kHz
         RTS

* ---- tunes: melody AUDF (64 kHz; 0 rest), bass AUDF (15 kHz; 0 rest), ticks; $FF ends ---------
C4       EQU   102
D4       EQU   91
E4       EQU   81
F4       EQU   76
G4       EQU   68
A4       EQU   60
B4       EQU   54
C5       EQU   51
D5       EQU   45
E5       EQU   40
G5       EQU   33
C3       EQU   50
F2       EQU   75
G2       EQU   67
A2       EQU   59
E2       EQU   80
T8       EQU   30         ; an eighth
T4       EQU   60
THEME    FCB   C4,C3,T8, E4,C3,T8, G4,C3,T8, C5,C3,T4, G4,C3,T8, C5,C3,T4
         FCB   A4,F2,T8, G4,F2,T8, F4,F2,T8, E4,F2,T4, D4,F2,T8, E4,F2,T4
         FCB   G4,G2,T8, A4,G2,T8, B4,G2,T8, C5,G2,T4, D5,G2,T8, E5,G2,T4
         FCB   D5,A2,T8, C5,A2,T8, B4,A2,T8, A4,A2,T4, G4,G2,T8, G4,G2,T4
         FCB   C5,C3,T8, E5,C3,T8, G5,C3,T4, E5,F2,T8, D5,F2,T8, C5,F2,T4
         FCB   G4,G2,T8, B4,G2,T8, D5,G2,T8, C5,C3,5*T8, 0,0,T8
         FCB   $FF
TUNESTRT FCB   C5,C3,15, E5,C3,15, G5,C3,15, E5,G2,15, G5,C3,T4, 0,0,T8, $FF
TUNEOVER FCB   G4,G2,T8, E4,E2,T8, C4,C3,T8, 0,0,8, C4,C3,T4+T8, 0,0,T8, $FF

         INCLUDE speech.asm

* ---- start-up ----------------------------------------------------------------------------------
         FILL  $FF,$7CD0-*
SINIT    LDA   #$20
         TFR   A,DP
         LDX   #$2000
SI1      CLR   ,X+
         CMPX  #$2100
         BNE   SI1
         LDA   #$03              ; both strobes high, then the strobe pins as outputs
         STA   RIOTPA
         STA   RIOTDDRA
         LDA   #$FF
         STA   RIOTDDRB
         STA   RIOTEDGE          ; interrupt on a command
         LDA   #TIMERV
         STA   RIOTTIM
         JSR   POKINIT
         LDA   RIOTPA
         BITA  #$10
         BNE   SI9
         INC   <TESTM            ; test switch on: play everything in turn
         LDA   #1
         STA   <TESTN
SI9      RTS

         FILL  $FF,$7D44-*
SRESET   LDS   #STACKTOP         ; $7D44
         BSR   SINIT
         ANDCC #$EF
IDLE     LDA   #$20              ; $7D4C
         TFR   A,DP
         LDA   <TICKS
         CMPA  <LTICK
         BEQ   ID2
         INC   <LTICK
         JSR   MUSTICK
         JSR   FXTICK
         JSR   TESTTICK
ID2      LDB   <QH
         CMPB  <QT
         BEQ   ID3
         LDX   #CMDQ
         LDA   B,X
         INCB
         ANDB  #7
         STB   <QH
         JSR   DOCMD
ID3      JSR   SPFEED
         BRA   IDLE

* Interrupt: a command from the main board goes into the queue; the timer counts a tick.
         FILL  $FF,$7DF3-*
SIRQ     LDA   #$20              ; $7DF3
         TFR   A,DP
         LDA   RIOTIFR
         STA   <IFLAG
         BITA  #$40
         BEQ   SQ2
         LDA   LATCHIN
         STA   ANSWER            ; echo it back
         JSR   QUEUE
SQ2      LDA   <IFLAG
         BPL   SQ3
         LDA   #TIMERV
         STA   RIOTTIM
         INC   <TICKS
SQ3      RTI

         FILL  $FF,$7FF2-*
         FDB   SRESET            ; SWI3
         FDB   SRESET            ; SWI2
         FDB   SRESET            ; FIRQ
         FDB   SIRQ              ; IRQ
         FDB   SRESET            ; SWI
         FDB   SRESET            ; NMI
         FDB   SRESET            ; RESET
