* Sequel demo: the main CPU's primary program set (our own, free). Assembled with m6809-asm; the
* packer takes the vector ROM ($3000-$3FFF), $6000-$7FFF and $A000-$FFFF of the image.
*
* The primary set runs the board: reset, interrupts, the pass loop, inputs, sound commands, the
* attract and game-over screens. The game itself (start and play) and the attract model run in
* the alternate set (alt.asm), reached through the ROM-set trampoline (altcall.inc) in RAM or in
* bank 2. Banks (bank0-3.asm) hold the logo, the score table's NOVRAM code, the trampoline and
* the model's points, and the ground lines. DP is DPAGE everywhere.
*
* The words at $AA4A, $AA4F, $AAC4, $AACE, $AAF7, $AB18, $AB1C, $AB20 and $AB24 are x positions
* of left-aligned texts (13-bit, binary scale 2): the machine moves them 170 units further left
* for the wide screen.

         INCLUDE drv.inc
         INCLUDE vrom.asm

         SETDP DPAGE

LEFTX    EQU   -480&$1FFF ; left edge of the texts: 120 screen units left of the centre

* ==== primary low set $6000-$7FFF: texts and the trampoline's source ===============================
         ORG   $6000
         FCC   "DRV-P"
         FCB   0

TX_SC    FCC   "SC "
         FCB   0
TX_CR    FCC   "CR "
         FCB   0
TX_HIGH  FCC   "HIGH SCORES"
         FCB   0
TX_CREDS FCC   "CREDITS "
         FCB   0
* TEXTAT records: STAT word, text
R_INS    FDB   $64FF
         FCC   "INSERT COIN"
         FCB   0
R_FIRE   FDB   $64FF
         FCC   "PRESS FIRE"
         FCB   0
R_OVER   FDB   $64FF
         FCC   "GAME OVER"
         FCB   0
R_SCORE  FDB   $66FF
         FCC   "SCORE "
         FCB   0
R_NEW    FDB   $67FF
         FCC   "NEW HIGH SCORE"
         FCB   0

* Source of the RAM copy of the ROM-set trampoline (RAMCODE).
ALTSRC
         INCLUDE altcall.inc
ALTEND

* ==== primary high set $A000-$FFFF =================================================================
         ORG   $A000
         FCC   "DRV-P"
         FCB   1

* Reset: mask, stack, DP, the primary set, clear the program RAM, the trampoline into RAM, the
* score table from the NOVRAM. Bank 3 is shown after a reset; nothing here reads the window
* before a bank is selected.
RESET    ORCC  #$50
         LDS   #STACKTOP
         LDA   #DPAGE
         TFR   A,DP
         CLR   ROMSET
         STA   WDOG
         LDX   #$4800
         CLRA
         CLRB
@clear   STD   ,X++              ; the interrupts that come meanwhile are dropped
         STD   ,X++
         STA   IRQACK
         CMPX  #STACKTOP
         BNE   @clear
         LDX   #ALTSRC
         LDU   #RAMCODE
@copy    LDA   ,X+
         STA   ,U+
         CMPX  #ALTEND
         BNE   @copy
         LDA   #$80
         STA   PRNGCTL
         LDD   #VG_HALT
         STD   VLIST
         LDA   #$FF
         STA   <IN0LAST
         LDA   #1
         LDB   #B1_NVLD
         JSR   BKCALL
         CLR   PHASE
         ANDCC #$EF
* The pass loop: one picture a pass, the phase routine picked by the phase byte.
MAIN     JSR   PASSWAIT
         JSR   INPUTS
         JSR   SNDPUMP
         LDB   PHASE
         CMPB  #PH_COUNT
         BLO   @known
         CLRB
         STB   PHASE
@known   ASLB
         LDX   #PHTAB
         JSR   [B,X]
         BRA   MAIN
PHTAB    FDB   PBOOT,PATTR,PSTART,PPLAY,POVER

* Kicks the watchdog and waits until four IRQ periods have passed since the last pass.
PASSWAIT STA   WDOG
@wait    LDA   <IRQN
         SUBA  <LASTN
         CMPA  #4
         BLO   @wait
         ADDA  <LASTN
         STA   <LASTN
         LDD   <FRAMES
         ADDD  #1
         STD   <FRAMES
         RTS

* Coins (one credit a pass with a new coin, at most 9), trigger edges, thumbs, the yoke.
INPUTS   LDA   IN0
         TFR   A,B
         COMA
         ANDA  <IN0LAST
         STB   <IN0LAST
         STA   <T0
         BITA  #$07
         BEQ   @trig
         LDB   <CRED
         CMPB  #9
         BHS   @coin
         INC   <CRED
@coin    LDA   #SND_COIN
         JSR   SNDQUE
@trig    LDA   <T0
         ANDA  #$C0
         STA   <FIRE
         LDA   IN1
         COMA
         ANDA  #$30
         STA   <THUMBS
         STA   ADCPITCH
         LDA   ADC
         STA   <PITCHV
         STA   ADCYAW
         LDA   ADC
         STA   <YAWV
         RTS

* Hands one queued command a pass to the sound board, once it has taken the last one.
SNDPUMP  LDB   <QHEAD
         CMPB  <QTAIL
         BEQ   @done
         LDA   SNDSTAT
         BMI   @done
         LDX   #QUEUE
         LDA   B,X
         STA   SNDLATCH
         INCB
         ANDB  #7
         STB   <QHEAD
@done    RTS

* ---- phases --------------------------------------------------------------------------------------
PBOOT    LDA   #SND_JINGLE
         JSR   SNDQUE
         LDA   #PH_N_ATTR
         STA   PHASE
         JMP   PATTR

* Attract: status line, logo, ground, the turning model, high scores and the prompt. A trigger
* with a credit starts a game.
PATTR    JSR   LISTBEG
         JSR   FRAMEING
         JSR   STATUS
         LDA   #0
         LDB   #B0_LOGO
         JSR   BKCALL
         LDA   #3
         LDB   #B3_GRID
         JSR   BKCALL
         LDB   #A_MODEL
         JSR   RAMCODE
         JSR   HITABLE
         JSR   PROMPTS
         JSR   LISTEND
         TST   <FIRE
         BEQ   @done
         LDA   <CRED
         BEQ   @done
         DECA
         STA   <CRED
         LDA   #PH_N_START
         STA   PHASE
@done    RTS

* Game start: the alternate set's start routine, through the trampoline in bank 2.
PSTART   STA   BANK2
         LDB   #A_START
         JMP   [BANKTAB+B2_ALTGO]

* Play: one pass of the alternate set's game, through the trampoline in RAM.
PPLAY    LDB   #A_PLAY
         JMP   RAMCODE

* Game over: the result for three seconds, then the score goes into the table (and the NOVRAM).
POVER    JSR   LISTBEG
         JSR   FRAMEING
         JSR   STATUS
         LDA   #3
         LDB   #B3_GRID
         JSR   BKCALL
         JSR   OVERTXT
         JSR   HITABLE
         JSR   BEATS
         BCC   @list
         JSR   NEWLINE
@list    JSR   LISTEND
         LDD   <TIMER
         ADDD  #1
         STD   <TIMER
         CMPD  #180
         BLO   @done
         LDA   #1
         LDB   #B1_HIINS
         JSR   BKCALL
         LDA   #PH_N_ATTR
         STA   PHASE
@done    RTS

* C set when the score beats the last entry of the table.
BEATS    LDX   #SCOREV
         LDU   #TABLE+6
         LDB   #3
@next    LDA   ,X+
         CMPA  ,U+
         BHI   @more
         BLO   @less
         DECB
         BNE   @next
@less    ANDCC #$FE
         RTS
@more    ORCC  #$01
         RTS

* The side marks in white.
FRAMEING LDD   #ST_WHITE
         STD   ,Y++
         LDD   #VG_JSR|(EDGES>>1)
         STD   ,Y++
         RTS

* Status line: the last score at the left (yellow), the credits at the right (red).
STATUS   LDD   #$66E0
         STD   ,Y++
         LDD   #VG_JSR|(ANCH_L>>1)
         STD   ,Y++
         LDX   #TX_SC
         JSR   VTEXT
         LDX   #SCOREV
         LDB   #3
         JSR   VBCD
         LDD   #$64E0
         STD   ,Y++
         LDD   #VG_JSR|(ANCH_R>>1)
         STD   ,Y++
         LDX   #TX_CR
         JSR   VTEXT
         LDA   <CRED
         JMP   VDIGIT

         INCLUDE common.asm

* ---- left column: texts whose x follows the screen's left edge ----------------------------------
* The coin or fire prompt (blinking, red) and the credits (green).
         FILL  $FF,$AA49-*
PROMPTS  LDD   #LEFTX                        ; $AA49: x of the prompt
         STD   <T4
         LDD   #LEFTX                        ; $AA4E: x of the credits line
         STD   <T6
         LDD   #SC_B2
         STD   ,Y++
         LDA   <FRAMES+1
         BITA  #$20
         BEQ   @creds
         LDU   #R_INS
         TST   <CRED
         BEQ   @say
         LDU   #R_FIRE
@say     LDX   <T4
         LDD   #-120&$1FFF
         JSR   TEXTAT
@creds   LDX   <T6
         LDD   #-192&$1FFF
         JSR   VAT
         LDD   #$62C0
         STD   ,Y++
         LDX   #TX_CREDS
         JSR   VTEXT
         LDA   <CRED
         JMP   VDIGIT

* "GAME OVER" and the score.
         FILL  $FF,$AAC3-*
OVERTXT  LDX   #LEFTX                        ; $AAC3: x of "GAME OVER"
         STX   <T4
         LDD   #SC_B2
         STD   ,Y++
         LDX   #LEFTX                        ; $AACD: x of the score line
         STX   <T6
         LDX   <T4
         LDD   #40
         LDU   #R_OVER
         JSR   TEXTAT
         LDX   <T6
         LDD   #-32&$1FFF
         LDU   #R_SCORE
         JSR   TEXTAT
         LDX   #SCOREV
         LDB   #3
         JMP   VBCD

* "NEW HIGH SCORE" under the score.
         FILL  $FF,$AAF6-*
NEWLINE  LDX   #LEFTX                        ; $AAF6: x of the line
         LDD   #-104&$1FFF
         LDU   #R_NEW
         JMP   TEXTAT

* Rows of the score table: dy, x (binary scale 2).
         FILL  $FF,$AB16-*
HIROWS   FDB   416,LEFTX                     ; title, x at $AB18
         FDB   360,LEFTX                     ; first, x at $AB1C
         FDB   304,LEFTX                     ; second, x at $AB20
         FDB   248,LEFTX                     ; third, x at $AB24

* The score table: title, then rank and score a row; the newest entry in white.
HITABLE  LDD   #SC_B2
         STD   ,Y++
         LDU   #HIROWS
         LDD   ,U
         LDX   2,U
         JSR   VAT
         LDD   #$66C0
         STD   ,Y++
         LDX   #TX_HIGH
         JSR   VTEXT
         LDX   #TABLE
         STX   <PATHAT
         LDA   #1
         STA   <T1
@row     LEAU  4,U
         LDD   ,U
         LDX   2,U
         JSR   VAT
         LDD   #$66C0
         LDB   <T1
         CMPB  <NEWRANK
         BNE   @colour
         LDA   #$67
@colour  LDB   #$C0
         STD   ,Y++
         LDA   <T1
         JSR   VDIGIT
         LDD   #VG_JSR|(G_20>>1)
         STD   ,Y++
         LDX   <PATHAT
         LDB   #3
         JSR   VBCD
         STX   <PATHAT
         INC   <T1
         LDA   <T1
         CMPA  #4
         BLO   @row
         RTS

* ---- vectors -------------------------------------------------------------------------------------
         FILL  $FF,$FFF2-*
* SWI3, SWI2, FIRQ, IRQ, SWI, NMI, RESET.
         FDB   STOP,STOP,STOP,IRQ,STOP,STOP,RESET
