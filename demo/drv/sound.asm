* Sequel demo: the sound-board program (our own, free). The board reads $4000-$7FFF and
* $C000-$FFFF from different halves of its ROMs, so the program uses both: the executive (reset,
* interrupt, command queue, tune player, speech feeder) and the vectors at $C000-$FFFF, the tunes,
* the effects and the spoken phrase at $4000-$7FFF. The packer cuts both halves out of this image.
*
* Commands from the main board (one byte through the latch, an interrupt on its arrival):
*   1 coin   2 start tune   3 shot   4 explosion   5 jingle   6 "ready pilot"   7 game over tune
* With the board's test switch on at reset it plays every sound in turn.

* ---- sound board ---------------------------------------------------------------------------------
TOMAIN   EQU   $0000      ; write: answer to the main board
FROMMAIN EQU   $0800      ; read: the main board's command
RAM      EQU   $2000
RIOT     EQU   $1080      ; RIOT registers, by the register select bits:
PORTA    EQU   RIOT       ;   port A: 7 command waiting, 4 test switch (0 = on), 2 speech busy;
DDRA     EQU   RIOT+1     ;   outputs 1 speech read strobe, 0 speech write strobe (falling edges)
PORTB    EQU   RIOT+2     ;   port B: speech data out, speech status in
DDRB     EQU   RIOT+3
IFLAGS   EQU   RIOT+5     ;   interrupt flags: 7 timer, 6 command edge (reading clears 6)
PA7RISE  EQU   RIOT+7     ;   write: interrupt on a rising PA7 (a command arrives)
TIM64I   EQU   RIOT+$1E   ;   write: timer at divide-by-64 with its interrupt
TICKLEN  EQU   123        ; 123 x 64 cycles: 192 ticks a second
* POKEY c, register r: $1800 + 8c + r for r < 8, $1820 + 8c + r - 8 above.
POKEY    EQU   $1800
P0F1     EQU   POKEY      ; melody: chip 0 channel 1
P0C1     EQU   POKEY+1
P0F2     EQU   POKEY+2    ; second voice: chip 0 channel 2
P0C2     EQU   POKEY+3
P1F1     EQU   POKEY+8    ; bass: chip 1 channel 1, at the 15 kHz base clock
P1C1     EQU   POKEY+9
P1CTL    EQU   POKEY+$28
P2F1     EQU   POKEY+16   ; coin and shot: chip 2 channel 1
P2C1     EQU   POKEY+17
P3F1     EQU   POKEY+24   ; explosion: chip 3 channel 1
P3C1     EQU   POKEY+25
PURE     EQU   $A0        ; AUDC distortion bits of a pure tone (add the volume)

* ---- RAM, direct page $20 -------------------------------------------------------------------------
TICK     EQU   RAM        ; timer interrupts counted
DONE     EQU   RAM+1      ; ticks handled
TUNE     EQU   RAM+2      ; position in the tune (0: none)
LEFT     EQU   RAM+4      ; ticks left of the step
MNOTE    EQU   RAM+5      ; melody AUDF of the step (0: a rest)
VOL      EQU   RAM+6      ; melody volume (decays)
DECAY    EQU   RAM+7
SPAT     EQU   RAM+8      ; next speech byte
SPLEFT   EQU   RAM+10     ; bytes left (2)
SPSTEP   EQU   RAM+12     ; 0 idle, 1 the command byte next, 2 frames
COINT    EQU   RAM+13     ; ticks left of each effect
SHOTT    EQU   RAM+14
SHOTF    EQU   RAM+15
BOOMT    EQU   RAM+16
TESTON   EQU   RAM+17
TESTNEXT EQU   RAM+18
QUIET    EQU   RAM+19
CQH      EQU   RAM+20     ; command queue: head, tail, 8 commands
CQT      EQU   RAM+21
CQ       EQU   RAM+22
SSTACK   EQU   RAM+$800

         SETDP $20

* ==== $4000-$7FFF: data and effects =================================================================
         ORG   $4000
         FCC   "DRV-S"
         FCB   0

* Silence, every chip out of its init mode; the bass chip on the 15 kHz clock.
POKINIT  LDX   #$1800
@chip    CLRA
         STA   $20,X             ; AUDCTL
         LDB   #7
@reg     STA   B,X               ; AUDF and AUDC 0
         DECB
         BNE   @reg
         STA   ,X
         LDA   #3
         STA   $27,X             ; SKCTL
         LEAX  8,X
         CMPX  #$1820
         BNE   @chip
         LDA   #1
         STA   P1CTL
         RTS

* One tick of the effects: the coin's two notes, the falling shot, the fading noise.
EFFECTS  LDA   <COINT
         BEQ   @shot
         DEC   <COINT
         BEQ   @coinoff
         LDB   #24
         CMPA  #12
         BHS   @coin
         LDB   #16
@coin    STB   P2F1
         LDA   #PURE|10
         STA   P2C1
         BRA   @shot
@coinoff CLR   P2C1
@shot    LDA   <SHOTT
         BEQ   @boom
         DEC   <SHOTT
         LDB   <SHOTF
         STB   P2F1
         ADDB  #4
         STB   <SHOTF
         LSRA
         ORA   #PURE
         STA   P2C1
@boom    LDA   <BOOMT
         BEQ   @done
         DEC   <BOOMT
         LDB   #120
         SUBB  <BOOMT
         STB   P3F1
         LSRA
         LSRA
         LSRA
         ANDA  #$0F              ; distortion 0 (noise), volume fading
         STA   P3C1
@done    RTS

* Effect starts.
COIN     LDA   #24
         STA   <COINT
         RTS
SHOT     LDA   #30
         STA   <SHOTT
         LDA   #6
         STA   <SHOTF
         RTS
BOOM     LDA   #120
         STA   <BOOMT
         RTS

* ---- tunes: steps of (ticks, melody AUDF, second voice AUDF, bass AUDF); 0 ends; AUDF 0 rests ---
* Melody and second voice on the 64 kHz clock (AUDF = 27000 / f - 1), the bass on the 15 kHz
* clock (AUDF = 6632 / f - 1).
A5       EQU   30
G5       EQU   33
F5       EQU   38
E5       EQU   40
D5       EQU   45
C5       EQU   51
B4       EQU   54
A4       EQU   60
G4       EQU   68
E4       EQU   81
E3       EQU   39         ; bass
C3       EQU   50
A2       EQU   59
G2       EQU   67
F2       EQU   75
Q        EQU   48         ; a quarter at 192 ticks a second
E        EQU   24
JINGLE   FCB   E,A4,E4,A2, E,C5,E4,A2, E,E5,A4,A2, Q,A5,C5,A2
         FCB   E,G5,B4,G2, E,E5,G4,G2, Q,D5,B4,G2, E,C5,A4,F2, E,D5,A4,F2
         FCB   Q,E5,C5,A2, E,D5,B4,E3, E,B4,G4,E3, Q+Q,A4,E4,A2, E,0,0,0
         FCB   0
TSTART   FCB   E,E5,C5,C3, E,G5,E5,C3, E,E5,C5,C3, Q,A5,F5,F2, E,G5,E5,G2, Q+E,C5,G4,C3
         FCB   E,0,0,0, 0
TOVER    FCB   Q,E5,C5,A2, Q,D5,B4,G2, Q,C5,A4,F2, E,B4,G4,E3, E,0,0,0, Q+Q,A4,E4,A2
         FCB   E,0,0,0, 0

         INCLUDE ../corvane/speech.asm

         FILL  $FF,$8000-*

* ==== $C000-$FFFF: the executive ===================================================================
         ORG   $C000
         FCC   "DRV-S"
         FCB   1

* Command routines by command number - 1; the effects live in the other half.
CMDS     FDB   COIN,PSTART,SHOT,BOOM,PJINGLE,SPEAK,POVER

* Runs command A (1-7; others are ignored).
COMMAND  DECA
         CMPA  #7
         BHS   @none
         ASLA
         LDX   #CMDS
         JMP   [A,X]
@none    RTS

PJINGLE  LDX   #JINGLE
         BRA   PLAY
PSTART   LDX   #TSTART
         BRA   PLAY
POVER    LDX   #TOVER
PLAY     STX   <TUNE
         CLR   <LEFT
         RTS

* One tick of the tune player: the next step when this one has run out, the melody's decay.
TUNETICK LDX   <TUNE
         BEQ   @done
         LDA   <LEFT
         BNE   @hold
         LDA   ,X+
         BNE   @step
         CLR   P0C1
         CLR   P0C2
         CLR   P1C1
         CLRA
         CLRB
         STD   <TUNE
         RTS
@step    STA   <LEFT
         LDA   #12
         STA   <VOL
         CLR   <DECAY
         LDD   ,X++
         BSR   VOICES
         LDA   ,X+
         STA   P1F1
         LDB   #PURE|8
         TSTA
         BNE   @bass
         CLRB
@bass    STB   P1C1
         STX   <TUNE
@hold    DEC   <LEFT
         TST   <MNOTE
         BEQ   @done
         INC   <DECAY
         LDA   <DECAY
         CMPA  #8
         BLO   @done
         CLR   <DECAY
         LDA   <VOL
         CMPA  #4
         BLS   @done
         DECA
         STA   <VOL
         ORA   #PURE
         STA   P0C1
@done    RTS

* Melody AUDF in A and second voice AUDF in B; a zero rests the voice.
VOICES   STA   <MNOTE
         STA   P0F1
         STB   P0F2
         PSHS  B
         LDB   #PURE|12
         TSTA
         BNE   @first
         CLRB
@first   STB   P0C1
         PULS  B
         LDA   #PURE|6
         TSTB
         BNE   @second
         CLRA
@second  STA   P0C2
         RTS

* "Ready pilot": only when the chip is not talking already.
SPEAK    BSR   SPSTATUS
         BITA  #$80
         BNE   @busy
         LDX   #PHRASE
         STX   <SPAT
         LDX   #PHRASE_LEN
         STX   <SPLEFT
         LDA   #1
         STA   <SPSTEP
@busy    RTS

* The speech chip's status: port B as input, a falling edge on the read strobe.
SPSTATUS CLR   DDRB
         LDA   #$01
         STA   PORTA
         LDA   #$03
         STA   PORTA
         LDA   PORTB
         LDB   #$FF
         STB   DDRB
         RTS

* Feeds the chip while it has room: the speak-external command, then the phrase.
SPFEED   LDA   <SPSTEP
         BEQ   @done
@more    LDA   PORTA
         BITA  #$04
         BNE   @done
         LDB   #$60
         LDA   <SPSTEP
         CMPA  #1
         BEQ   @send
         LDX   <SPAT
         LDB   ,X+
         STX   <SPAT
         LDX   <SPLEFT
         LEAX  -1,X
         STX   <SPLEFT
         BNE   @send
         CLR   <SPSTEP
         BRA   SPWRITE
@send    LDA   #2
         STA   <SPSTEP
         BSR   SPWRITE
         BRA   @more
@done    RTS

* The byte in B to the speech chip: on port B, then a falling edge on the write strobe.
SPWRITE  STB   PORTB
         LDA   #$02
         STA   PORTA
         LDA   #$03
         STA   PORTA
         RTS

* Test mode: after a quiet half second the next command plays.
TESTTICK TST   <TESTON
         BEQ   @done
         LDA   <COINT
         ORA   <SHOTT
         ORA   <BOOMT
         ORA   <SPSTEP
         ORA   <TUNE
         ORA   <TUNE+1
         BNE   @busy
         INC   <QUIET
         LDA   <QUIET
         CMPA  #96
         BLO   @done
         LDA   <TESTNEXT
         JSR   COMMAND
         LDA   <TESTNEXT
         INCA
         CMPA  #8
         BLO   @next
         LDA   #1
@next    STA   <TESTNEXT
@busy    CLR   <QUIET
@done    RTS

* Appends A to the command queue (dropped when full).
ENQUEUE  LDX   #CQ
         LDB   <CQT
         STA   B,X
         INCB
         ANDB  #7
         CMPB  <CQH
         BEQ   @full
         STB   <CQT
@full    RTS

* Reset: stack, DP, RAM, the RIOT (strobes high, command interrupt, timer), the POKEYs; the
* test switch decides the mode.
SRESET   LDS   #SSTACK
         LDA   #$20
         TFR   A,DP
         LDX   #RAM
@clear   CLR   ,X+
         CMPX  #RAM+$100
         BNE   @clear
         LDA   #$03
         STA   PORTA
         STA   DDRA
         LDA   #$FF
         STA   DDRB
         STA   PA7RISE
         LDA   #TICKLEN
         STA   TIM64I
         JSR   POKINIT
         LDA   PORTA
         BITA  #$10
         BNE   @play
         INC   <TESTON
         LDA   #1
         STA   <TESTNEXT
@play    ANDCC #$EF
* The idle loop: a tick's work when the timer has counted one, queued commands, the speech.
IDLE     LDA   <TICK
         CMPA  <DONE
         BEQ   @commands
         INC   <DONE
         JSR   TUNETICK
         JSR   EFFECTS
         JSR   TESTTICK
@commands LDB  <CQH
         CMPB  <CQT
         BEQ   @speech
         LDX   #CQ
         LDA   B,X
         INCB
         ANDB  #7
         STB   <CQH
         JSR   COMMAND
@speech  JSR   SPFEED
         BRA   IDLE

* Interrupt: a command goes into the queue (and back to the main board); the timer counts a tick.
SIRQ     LDA   #$20
         TFR   A,DP
         LDB   IFLAGS
         BITB  #$40
         BEQ   @timer
         LDA   FROMMAIN
         STA   TOMAIN
         PSHS  B
         JSR   ENQUEUE
         PULS  B
@timer   TSTB
         BPL   @done
         LDA   #TICKLEN
         STA   TIM64I
         INC   <TICK
@done    RTI

         FILL  $FF,$FFF2-*
* SWI3, SWI2, FIRQ, IRQ, SWI, NMI, RESET: only the RIOT interrupts; anything else restarts.
         FDB   SRESET,SRESET,SRESET,SIRQ,SRESET,SRESET,SRESET
